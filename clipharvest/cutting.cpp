#include "clipharvest/cutting.h"

namespace clipharvest {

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
    // In "abc[id]x" with markers "[" and "]" and offsets 1 and 0, a is 4 and b is 7: start 5,
    // length 2, so "id". A missing start marker with offset 1 gives start 1, the text from its
    // beginning.
    const qsizetype start = a + s;
    const qsizetype length = b + e - a - s;
    if (start < 1 || length < 0 || start > text.size())
        return QString();
    return text.mid(start - 1, length);
}

}  // namespace

QString extract(const QString &text, const QString &startMark, int startOffset, const QString &endMark, int endOffset)
{
    return extract(text, firstPos(text, startMark), startOffset, firstPos(text, endMark), endOffset);
}

QString extractToLast(const QString &text, const QString &startMark, int startOffset, const QString &endMark,
                      int endOffset)
{
    return extract(text, firstPos(text, startMark), startOffset, lastPos(text, endMark), endOffset);
}

QString extractFromLast(const QString &text, const QString &startMark, int startOffset, const QString &endMark,
                        int endOffset)
{
    return extract(text, lastPos(text, startMark), startOffset, firstPos(text, endMark), endOffset);
}

QString extractLastToLast(const QString &text, const QString &startMark, int startOffset, const QString &endMark,
                          int endOffset)
{
    return extract(text, lastPos(text, startMark), startOffset, lastPos(text, endMark), endOffset);
}

QString dropLast(const QString &text, int count)
{
    if (count <= 0)
        return text;
    if (count > text.size())
        return QString();
    return text.left(text.size() - count);
}

std::optional<QString> extractChecked(const QString &text, const QString &startMark, int startOffset,
                                      const QString &endMark)
{
    const qsizetype a = text.indexOf(startMark);
    const qsizetype b = text.indexOf(endMark);
    // An end marker right at the start is no failure: the result is then the empty text, not
    // nullopt.
    if (a < 0 || b < 0 || b < a + startOffset)
        return std::nullopt;
    return extract(text, startMark, startOffset, endMark, 0);
}

CheckedCut::CheckedCut(const QString &startMark, int startOffset, const QString &endMark)
    : m_start(startMark), m_end(endMark), m_offset(startOffset)
{
}

std::optional<QStringView> CheckedCut::in(QStringView text) const
{
    const qsizetype a = m_start.indexIn(text);
    const qsizetype b = m_end.indexIn(text);
    if (a < 0 || b < 0 || b < a + m_offset)
        return std::nullopt;
    // As extract(): a start before the text has no extract. Otherwise the start lies at or
    // before the end marker, inside the text.
    const qsizetype start = a + m_offset;
    if (start < 0)
        return QStringView();
    return text.sliced(start, b - start);
}

QString trimSpaces(const QString &s)
{
    qsizetype from = 0, to = s.size();
    while (from < to && s.at(from) == u' ')
        ++from;
    while (to > from && s.at(to - 1) == u' ')
        --to;
    return s.sliced(from, to - from);
}

QString idAfter(const QString &address, const QString &mark, const QString &drop)
{
    const qsizetype at = address.indexOf(mark);
    if (at < 0)
        return QString();
    const qsizetype from = at + mark.size();
    const qsizetype next = address.indexOf(mark, from);
    QString id = next < 0 ? address.sliced(from) : address.sliced(from, next - from);
    id.remove(drop);
    return id;
}

QStringList lineEntries(const QString &text)
{
    QString s = text;
    s.replace(u'\r', u'#');
    // "a\r\nb\r\n" becomes "a#\nb#\n" and splits into "a", "\nb" and "\n", the last being dropped.
    // Splitting gives at least one part even for empty text, so removeLast() has something to
    // remove.
    QStringList entries = s.split(u'#');
    entries.removeLast();  // the text after the last cut
    return entries;
}

std::optional<QString> entryAddress(const QString &entry)
{
    const qsizetype first = entry.indexOf(u'$');
    if (first < 0)
        return std::nullopt;
    const qsizetype from = first + 1;
    const qsizetype second = entry.indexOf(u'$', from);
    return second < 0 ? entry.sliced(from) : entry.sliced(from, second - from);
}

Count readCount(const QString &text, qint64 cap)
{
    Count c;
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text.at(0) == u'-';
    if (!text.isEmpty() && (text.at(0) == u'-' || text.at(0) == u'+'))
        i = 1;
    if (i >= text.size())
        return c;
    // Digits are read one by one and the value stops growing past the cap, so a
    // number too long for any integer type is still a number, and above the cap.
    qint64 value = 0;
    bool past = false;
    for (; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch < u'0' || ch > u'9')
            return c;
        // Past the cap only the arithmetic stops: the loop goes on, so "1000001x" is still no
        // number. The check after each digit keeps value within ten times the cap plus 9.
        if (!past) {
            value = value * 10 + (ch.unicode() - u'0');
            past = value > cap;
        }
    }
    if (negative) {
        c.kind = Count::Number;
        // A negative number beyond the cap is clamped to one below -cap.
        c.value = past ? -cap - 1 : -value;
        return c;
    }
    if (past) {
        c.kind = Count::AboveCap;
        return c;
    }
    c.kind = Count::Number;
    c.value = value;
    return c;
}

qint64 listPages(qint64 count, qint64 perPage)
{
    if (count <= perPage)
        return 1;
    // At 20 a page, 40 entries need 2 pages and 41 need 3. perPage is the divisor, so it must be
    // above zero.
    return count / perPage + (count % perPage != 0 ? 1 : 0);
}

QStringList pageAddresses(qint64 pages, const std::function<QString(qint64 page)> &address)
{
    QStringList out;
    for (qint64 n = 1; n <= pages; ++n)
        out.append(address(n));
    return out;
}

}  // namespace clipharvest
