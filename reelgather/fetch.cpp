/*
 * Turns one fetched reply into text or a reason: a reply that is not ok returns before its body is
 * decoded, so text is filled only when ok is true.
 */
#include "reelgather/fetch.h"

#include "webreq/charset.h"
#include "webreq/fetcher.h"

namespace reelgather {

PageText fetchPage(webreq::Fetcher &fetcher, const QString &address, const QString &charset)
{
    const webreq::Reply reply = fetcher.get(address);
    if (!reply.ok)
        return {false, QString(), reply.reason};
    std::optional<QString> text = decodeBody(reply.body, charset);
    // Only nullopt fails here; an empty decoded text is still a page.
    if (!text)
        return {false, QString(), QStringLiteral("%1: cannot read the character set %2").arg(address, charset)};
    return {true, std::move(*text), QString()};
}

std::optional<QString> decodeBody(const QByteArray &body, const QString &charset)
{
    return webreq::decode(body, charset);
}

}  // namespace reelgather
