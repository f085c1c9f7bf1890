/*
 * One scan finds the line bounds for both splitters, so they cannot disagree on what a line is.
 */
#include "collect/lines.h"

namespace collect {

namespace {

// Calls line(start, length, breakLength) for each line of text, in order.
template<typename Line>
void forEachLine(const QString &text, Line line)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        const qsizetype breakLength = (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
        line(start, i - start, breakLength);
        // The loop's ++i adds the last step: in "a\r\nb" the CR at 1 moves i to 2 and start to 3,
        // so the LF is not counted as a second break.
        i += breakLength - 1;
        start = i + 1;
    }
    // Empty text has start and n both 0, so it gives no line at all.
    if (start < n)
        line(start, n - start, qsizetype(0));
}

}  // namespace

TextLines splitLines(const QString &text)
{
    TextLines out;
    forEachLine(text, [&](qsizetype start, qsizetype length, qsizetype breakLength) {
        out.lines.append(text.mid(start, length));
        out.breaks.append(text.mid(start + length, breakLength));
    });
    return out;
}

QString joinLines(const TextLines &lines)
{
    QString out;
    // value(i) gives an empty string where breaks is shorter than lines; indexing would run out of
    // range.
    for (qsizetype i = 0; i < lines.lines.size(); ++i)
        out += lines.lines[i] + lines.breaks.value(i);
    return out;
}

QStringList lines(const QString &text)
{
    QStringList out;
    forEachLine(text, [&](qsizetype start, qsizetype length, qsizetype) { out.append(text.mid(start, length)); });
    return out;
}

}  // namespace collect
