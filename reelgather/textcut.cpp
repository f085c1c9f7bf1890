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

QString removeAll(QString text, const QString &marker)
{
    if (!marker.isEmpty())
        text.remove(marker);
    return text;
}

}  // namespace reelgather
