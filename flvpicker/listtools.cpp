#include "flvpicker/listtools.h"

#include <utility>
#include <vector>

namespace flvpicker {

namespace {

// The code point at i (a surrogate pair read as one) and the number of units it takes.
char32_t codePointAt(QStringView text, qsizetype i, qsizetype &units)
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
qsizetype occursAt(QStringView text, qsizetype at, QStringView oldText)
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

// replaceEveryInText of text, appended to out: the stretches between occurrences are
// copied whole.
void appendReplaced(QString &out, QStringView text, QStringView oldText, QStringView newText)
{
    if (oldText.isEmpty()) {
        out += text;
        return;
    }
    qsizetype i = 0, copied = 0;
    while (i < text.size()) {
        if (const qsizetype found = occursAt(text, i, oldText)) {
            out += text.sliced(copied, i - copied);
            out += newText;
            i += found;
            copied = i;
            continue;
        }
        i += (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
    }
    out += text.sliced(copied);
}

// The lines of text as collect::splitLines finds them, each written to out by change(out, line)
// and followed by its own break. One pass into one string: a list of every line and
// every break, and a string for each, cost more than the change of a long list.
template<typename Change>
QString mapLinesInto(const QString &text, Change change)
{
    QString out;
    out.reserve(text.size());
    const QStringView all(text);
    const qsizetype n = all.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = all[i];
        if (c != u'\r' && c != u'\n')
            continue;
        const qsizetype breakLength = (c == u'\r' && i + 1 < n && all[i + 1] == u'\n') ? 2 : 1;
        change(out, all.sliced(start, i - start));
        out += all.sliced(i, breakLength);
        i += breakLength - 1;
        start = i + 1;
    }
    if (start < n)
        change(out, all.sliced(start));
    return out;
}

}  // namespace

QString replaceEveryInText(const QString &text, const QString &oldText, const QString &newText)
{
    if (oldText.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    appendReplaced(out, text, oldText, newText);
    return out;
}

QString mapLines(const QString &text, const std::function<QString(const QString &)> &change)
{
    return mapLinesInto(text, [&](QString &out, QStringView line) { out += change(line.toString()); });
}

QString deleteInLines(const QString &text, const QString &what)
{
    return mapLinesInto(text, [&](QString &out, QStringView line) { appendReplaced(out, line, what, QString()); });
}

QString removeAllSpaces(const QString &text)
{
    return mapLinesInto(text, [](QString &out, QStringView line) { appendReplaced(out, line, u" ", QString()); });
}

QString trimLines(const QString &text)
{
    return mapLinesInto(text, [](QString &out, QStringView line) {
        qsizetype first = 0, last = line.size();
        while (first < last && line[first].unicode() <= 32)
            ++first;
        while (last > first && line[last - 1].unicode() <= 32)
            --last;
        out += line.sliced(first, last - first);
    });
}

QString replaceInLines(const QString &text, const QString &find, const QString &replace)
{
    return mapLinesInto(text, [&](QString &out, QStringView line) { appendReplaced(out, line, find, replace); });
}

QString reversedLines(const QString &text)
{
    // Where each line starts and ends, then the lines copied from the last one on.
    std::vector<std::pair<qsizetype, qsizetype>> lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.emplace_back(start, i - start);
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.emplace_back(start, n - start);
    QString out;
    out.reserve(n + 2 * qsizetype(lines.size()));
    const QStringView all(text);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        out += all.sliced(it->first, it->second);
        out += u"\r\n";
    }
    return out;
}

}  // namespace flvpicker
