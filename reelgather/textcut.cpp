/*
 * Turns page text into lines, and marked lines into addresses and titles, by plain replacement on
 * copies of the text. cutListingLine builds on cutBefore and splitAtDollar, and hands a nullopt
 * from either on to its caller.
 */
#include "reelgather/textcut.h"

namespace reelgather {

QStringList splitAtCrLf(const QString &text)
{
    return text.split(kCrLf);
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

QString removeAll(QString text, const QString &marker)
{
    if (!marker.isEmpty())
        text.remove(marker);
    return text;
}

}  // namespace reelgather
