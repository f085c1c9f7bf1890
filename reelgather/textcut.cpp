#include "reelgather/textcut.h"

namespace reel {

QStringList splitLines(const QString &text)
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

QString removeAll(QString text, const QString &marker)
{
    if (!marker.isEmpty())
        text.remove(marker);
    return text;
}

}  // namespace reel
