#include "reelgather/textcut.h"

#include <algorithm>

namespace reelgather {

namespace {

// Where the first CR LF at or after from begins; the text's length where none does.
// A search for the CR alone takes Qt's vectorised path, which a two-character
// needle in a short text does not.
qsizetype crLfAtOrAfter(QStringView text, qsizetype from)
{
    for (;;) {
        const qsizetype cr = text.indexOf(u'\r', from);
        if (cr < 0)
            return text.size();
        if (cr + 1 < text.size() && text[cr + 1] == u'\n')
            return cr;
        from = cr + 1;
    }
}

// Every occurrence of a non-empty pattern, left to right and not overlapping, replaced
// by with, as QString::replace does.
QString replaced(QStringView text, const QStringMatcher &pattern, qsizetype length, QStringView with)
{
    qsizetype at = pattern.indexIn(text, 0);
    if (at < 0)
        return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (; at >= 0; at = pattern.indexIn(text, from)) {
        out.append(text.sliced(from, at - from));
        out.append(with);
        from = at + length;
    }
    out.append(text.sliced(from));
    return out;
}

}  // namespace

QStringList splitAtCrLf(const QString &text)
{
    return text.split(kCrLf);
}

MarkedLines::MarkedLines(const QString &marker) : m_marker(marker), m_matcher(marker) {}

bool MarkedLines::next(QStringView text, qsizetype &from, QStringView &line) const
{
    while (from <= text.size()) {
        const qsizetype hit = m_marker.isEmpty() ? from : m_matcher.indexIn(text, from);
        if (hit < 0) {
            from = text.size() + 1;
            return false;
        }
        // The hit's line begins after the last CR LF that ends at or before it. None
        // ends between from and from + 1: from begins a line, so the character before
        // it is the LF of a CR LF.
        qsizetype start = hit;
        while (start >= from + 2 && !(text[start - 2] == u'\r' && text[start - 1] == u'\n'))
            --start;
        if (start < from + 2)
            start = from;
        // A hit on the LF of a CR LF begins in no line: the CR before it ends the line.
        const qsizetype end = crLfAtOrAfter(text, std::max(start, hit - 1));
        from = end + 2;
        if (start > 0 && hit + m_marker.size() <= end) {
            line = text.sliced(start, end - start);
            return true;
        }
    }
    return false;
}

std::optional<QString> cutBefore(const QString &line, const QString &marker)
{
    const qsizetype at = line.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    return line.left(at);
}

std::optional<AddressAndTitle> splitAtDollar(const QString &line)
{
    const QStringList parts = line.split(QLatin1Char('$'));
    if (parts.size() < 2)
        return std::nullopt;
    return AddressAndTitle{parts.at(0), parts.at(1)};
}

std::optional<AddressAndTitle> cutListingLine(QString line, const QString &deleteText, const QString &dollarText,
                                              const QString &cutText, bool dropTabs)
{
    line.remove(deleteText);
    line.replace(dollarText, QStringLiteral("$"));
    // Spaces go only after both replacements, because the collectors' start markers hold spaces
    // and would no longer match. The cut marker is sought afterwards, so it must hold no space
    // itself.
    line.remove(QLatin1Char(' '));
    std::optional<QString> cut = cutBefore(line, cutText);
    if (!cut)
        return std::nullopt;
    if (dropTabs)
        cut->remove(QLatin1Char('\t'));
    return splitAtDollar(*cut);
}

QString cutRealAddress(QString line, const QString &deleteText, const QString &breakText)
{
    line.remove(deleteText);
    line.replace(breakText, kCrLf);
    return line;
}

ListingLineCut::ListingLineCut(const QString &deleteText, const QString &dollarText, const QString &cutText,
                               bool dropTabs)
    : m_delete(deleteText), m_dollar(dollarText), m_cut(cutText), m_deleteMatcher(deleteText),
      m_dollarMatcher(dollarText), m_cutMatcher(cutText), m_dropTabs(dropTabs)
{
}

std::optional<AddressAndTitle> ListingLineCut::operator()(QStringView line) const
{
    // Qt's meaning of an empty marker (replace puts "$" between every two characters)
    // is kept by Qt's own calls.
    if (m_delete.isEmpty() || m_dollar.isEmpty() || m_cut.isEmpty())
        return cutListingLine(line.toString(), m_delete, m_dollar, m_cut, m_dropTabs);
    QString text
        = replaced(replaced(line, m_deleteMatcher, m_delete.size(), {}), m_dollarMatcher, m_dollar.size(), u"$");
    text.remove(QLatin1Char(' '));
    const qsizetype at = m_cutMatcher.indexIn(text, 0);
    if (at < 0)
        return std::nullopt;
    text.truncate(at);
    if (m_dropTabs)
        text.remove(QLatin1Char('\t'));
    const qsizetype dollar = text.indexOf(QLatin1Char('$'));
    if (dollar < 0)
        return std::nullopt;
    const qsizetype titleEnd = text.indexOf(QLatin1Char('$'), dollar + 1);
    return AddressAndTitle{text.left(dollar),
                           titleEnd < 0 ? text.sliced(dollar + 1) : text.sliced(dollar + 1, titleEnd - dollar - 1)};
}

RealAddressCut::RealAddressCut(const QString &deleteText, const QString &breakText)
    : m_delete(deleteText), m_break(breakText), m_deleteMatcher(deleteText), m_breakMatcher(breakText)
{
}

QString RealAddressCut::operator()(QStringView line) const
{
    if (m_delete.isEmpty() || m_break.isEmpty())
        return cutRealAddress(line.toString(), m_delete, m_break);
    return replaced(replaced(line, m_deleteMatcher, m_delete.size(), {}), m_breakMatcher, m_break.size(), kCrLf);
}

QString removeAll(QString text, const QString &marker)
{
    if (!marker.isEmpty())
        text.remove(marker);
    return text;
}

}  // namespace reelgather
