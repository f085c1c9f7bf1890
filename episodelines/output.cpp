#include "episodelines/output.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace episodelines {

QStringList boxLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QByteArray render(const QString &text, Format format, bool lfEnds,
                  const std::function<bool(const QString &line)> &isFailureLine)
{
    if (format == Format::Text && !lfEnds)
        return text.toUtf8();
    if (format == Format::Text) {
        QString out = text;
        out.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        return out.toUtf8();
    }
    QByteArray out;
    for (const QString &line : boxLines(text)) {
        QJsonObject o;
        const qsizetype dollar = line.indexOf(u'$');
        // A line without "$" (a key, an identifier) is all value.
        o.insert(QStringLiteral("title"), dollar >= 0 ? line.left(dollar) : QString());
        o.insert(QStringLiteral("value"), dollar >= 0 ? line.mid(dollar + 1) : line);
        o.insert(QStringLiteral("ok"), !isFailureLine(line));
        o.insert(QStringLiteral("line"), line);
        out += QJsonDocument(o).toJson(QJsonDocument::Compact);
        out += '\n';
    }
    return out;
}

}  // namespace episodelines
