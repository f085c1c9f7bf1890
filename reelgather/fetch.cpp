#include "reelgather/fetch.h"

#include "webreq/charset.h"
#include "webreq/fetcher.h"

namespace reelgather {

PageText getHTTPPage(webreq::Fetcher &fetcher, const QString &url, const QString &lng)
{
    const webreq::Reply reply = fetcher.get(url);
    if (!reply.ok)
        return {false, QString(), reply.reason};
    std::optional<QString> text = BytesToBstr(reply.body, lng);
    if (!text)
        return {false, QString(), QStringLiteral("%1: cannot read the character set %2").arg(url, lng)};
    return {true, std::move(*text), QString()};
}

std::optional<QString> BytesToBstr(const QByteArray &body, const QString &Cset)
{
    return webreq::decode(body, Cset);
}

}  // namespace reelgather
