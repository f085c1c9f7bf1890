#include "flvpicker/listtools.h"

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

// The code point at i (a surrogate pair read as one) and the number of units it takes.
char32_t codePointAt(const QString &text, qsizetype i, qsizetype &units)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    units = 1;
    return c.unicode();
}

// The number of units of text that the occurrence of oldText at unit at takes, or 0
// when oldText does not occur there. Whole characters are compared, every letter with
// its case folded, so "ｈｄ" also finds "ＨＤ" and "é" finds "É". The folding is Unicode's
// simple one, character for character: "ẞ" finds "ß", but "ss" does not.
qsizetype occursAt(const QString &text, qsizetype at, const QString &oldText)
{
    qsizetype i = at;
    for (qsizetype j = 0; j < oldText.size();) {
        if (i >= text.size())
            return 0;
        qsizetype textUnits = 0, oldUnits = 0;
        const char32_t t = codePointAt(text, i, textUnits);
        const char32_t o = codePointAt(oldText, j, oldUnits);
        if (t != o && QChar::toCaseFolded(t) != QChar::toCaseFolded(o))
            return 0;
        i += textUnits;
        j += oldUnits;
    }
    return i - at;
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
        if (const qsizetype found = occursAt(text, i, oldText)) {
            out += newText;
            i += found;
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
