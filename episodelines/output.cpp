#include "episodelines/output.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace episodelines {

QStringList boxLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines << text.mid(start, i - start).toString();
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start).toString();
    return lines;
}

QString escapeControls(QStringView text)
{
    const auto isControl = [](char16_t c) {
        return (c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') || (c >= 0x7f && c <= 0x9f);
    };
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (isControl(c))
            out += QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0'));
        else
            out += ch;
    }
    return out;
}

QByteArray render(QStringView text, Format format, bool lfEnds,
                  const std::function<bool(const QString &line)> &isFailureLine, bool escaped)
{
    if (format == Format::Text) {
        QString out = escaped ? escapeControls(text) : text.toString();
        if (lfEnds)
            out.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        return out.toUtf8();
    }
    // JSON writes every control character escaped already.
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

QString boxTextOfInput(const QString &input)
{
    // Text with a CR anywhere is a box's own text, every break kept as it is.
    if (input.contains(u'\r'))
        return input;
    QString out;
    out.reserve(input.size() + input.size() / 16);
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (input[i] == u'\n' && (i == 0 || input[i - 1] != u'\r'))
            out += u'\r';
        out += input[i];
    }
    return out;
}

BoxWriter::BoxWriter(Format format, bool lfEnds, bool escaped, std::function<bool(const QString &line)> isFailureLine,
                     Sink sink)
    : m_format(format), m_lfEnds(lfEnds), m_escaped(escaped), m_isFailureLine(std::move(isFailureLine)),
      m_sink(std::move(sink))
{
}

void BoxWriter::write(QStringView text, bool atEnd)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed || m_failed)
        return;
    if (atEnd)
        m_closed = true;
    if (text.size() < m_written)
        return;
    qsizetype end = text.size();
    if (!atEnd) {
        // Up to the last break that no later text can change.
        end = m_written;
        for (qsizetype i = text.size() - 1; i >= m_written; --i) {
            if (text[i] == u'\n' || (text[i] == u'\r' && i + 1 < text.size())) {
                end = i + 1;
                break;
            }
        }
    }
    if (end <= m_written)
        return;
    const QByteArray bytes = render(text.sliced(m_written, end - m_written), m_format, m_lfEnds, m_isFailureLine, m_escaped);
    m_written = end;
    if (!bytes.isEmpty() && !m_sink(bytes))
        m_failed = true;
}

qsizetype BoxWriter::written() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_written;
}

bool BoxWriter::failed() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_failed;
}

}  // namespace episodelines
