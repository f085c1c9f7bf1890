#include "cutting.h"

namespace {

// 1-based position of the first or last occurrence; 0 when absent.
qsizetype firstPos(const QString &text, const QString &mark)
{
    return text.indexOf(mark) + 1;
}

qsizetype lastPos(const QString &text, const QString &mark)
{
    return text.lastIndexOf(mark) + 1;
}

// The extract from a + s, b + e − a − s characters long. A start before position 1
// or a negative length has no sensible extract, so it gives the empty text.
QString extract(const QString &text, qsizetype a, int s, qsizetype b, int e)
{
    const qsizetype start = a + s;
    const qsizetype length = b + e - a - s;
    if (start < 1 || length < 0 || start > text.size())
        return QString();
    return text.mid(start - 1, length);
}

}  // namespace

QString cut(const QString &text, const QString &startMark, int startOffset, const QString &endMark, int endOffset)
{
    return extract(text, firstPos(text, startMark), startOffset, firstPos(text, endMark), endOffset);
}

QString cut1(const QString &text, const QString &startMark, int startOffset, const QString &endMark, int endOffset)
{
    return extract(text, firstPos(text, startMark), startOffset, lastPos(text, endMark), endOffset);
}

QString cut2(const QString &text, const QString &startMark, int startOffset, const QString &endMark, int endOffset)
{
    return extract(text, lastPos(text, startMark), startOffset, firstPos(text, endMark), endOffset);
}

QString cut3(const QString &text, const QString &startMark, int startOffset, const QString &endMark, int endOffset)
{
    return extract(text, lastPos(text, startMark), startOffset, lastPos(text, endMark), endOffset);
}

QString cut4(const QString &text, int count)
{
    if (count <= 0)
        return text;
    if (count > text.size())
        return QString();
    return text.left(text.size() - count);
}
