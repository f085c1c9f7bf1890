#include "listtools.h"

namespace flv {

TextLines SplitLines(const QString &text)
{
    TextLines out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        const qsizetype breakLength = (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
        out.lines.append(text.mid(start, i - start));
        out.breaks.append(text.mid(i, breakLength));
        i += breakLength - 1;
        start = i + 1;
    }
    if (start < n) {
        out.lines.append(text.mid(start));
        out.breaks.append(QString());
    }
    return out;
}

QString JoinLines(const TextLines &lines)
{
    QString out;
    for (qsizetype i = 0; i < lines.lines.size(); ++i)
        out += lines.lines[i] + lines.breaks.value(i);
    return out;
}

namespace {

char16_t foldAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c;
}

bool occursAt(const QString &text, qsizetype at, const QString &oldText)
{
    if (at + oldText.size() > text.size())
        return false;
    for (qsizetype j = 0; j < oldText.size(); ++j)
        if (foldAscii(text[at + j].unicode()) != foldAscii(oldText[j].unicode()))
            return false;
    // Half of a surrogate pair at the end would cut a character in two.
    const qsizetype end = at + oldText.size();
    if (end < text.size() && text[end].isLowSurrogate() && text[end - 1].isHighSurrogate())
        return false;
    return true;
}

}  // namespace

QString ReplaceEveryText(const QString &text, const QString &oldText, const QString &newText)
{
    if (oldText.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (occursAt(text, i, oldText)) {
            out += newText;
            i += oldText.size();
            continue;
        }
        const qsizetype step = (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        out += text.mid(i, step);
        i += step;
    }
    return out;
}

QString MapLines(const QString &text, const std::function<QString(const QString &)> &change)
{
    TextLines parts = SplitLines(text);
    for (QString &line : parts.lines)
        line = change(line);
    return JoinLines(parts);
}

QString DeleteInLines(const QString &text, const QString &what)
{
    return MapLines(text, [&](const QString &line) { return ReplaceEveryText(line, what, QString()); });
}

QString RemoveAllSpaces(const QString &text)
{
    return MapLines(text, [](const QString &line) { return ReplaceEveryText(line, QStringLiteral(" "), QString()); });
}

QString TrimLines(const QString &text)
{
    return MapLines(text, [](const QString &line) {
        qsizetype first = 0, last = line.size();
        while (first < last && line[first].unicode() <= 32)
            ++first;
        while (last > first && line[last - 1].unicode() <= 32)
            --last;
        return line.mid(first, last - first);
    });
}

QString ReplaceInLines(const QString &text, const QString &find, const QString &replace)
{
    return MapLines(text, [&](const QString &line) { return ReplaceEveryText(line, find, replace); });
}

QString ReversedLines(const QString &text)
{
    const QStringList lines = SplitLines(text).lines;
    QString out;
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        out += lines[i] + QStringLiteral("\r\n");
    return out;
}

}  // namespace flv
