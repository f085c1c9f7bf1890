// Youku play list: listing pages ordered by "_orderby_9_", then one episode page per
// episode for its video identifier.

#include "reelgather/textcut.h"
#include "reelgather/twopass.h"

namespace reel {

namespace {

// Listing pass.
const QString kPageFile = QStringLiteral(".html");
const QString kPageMarker = QStringLiteral("_orderby_9_page_");

// Listing lines.
const QString kListLine = QStringLiteral("<h3><a rel=");
const QString kListDelete = QStringLiteral("<h3><a rel=\"priv\" href=\"");
const QString kListToDollar = QStringLiteral("\" target=\"_blank\" title=\"");

// Episode pages.
const QString kVideoLine = QStringLiteral("var videoId=");
const QString kVideoDelete = QStringLiteral("var videoId=\"");
const QString kVideoToBreak = QStringLiteral("\";");

}  // namespace

TwoPassResult collectYouku(const QString &address, webreq::Fetcher &fetcher, CollectorHost &host)
{
    TwoPassSite site;
    site.charset = QStringLiteral("utf-8");
    site.pageAddress = [&](qint64 n) {
        QString page = address;
        return page.replace(kPageFile, kPageMarker + QString::number(n) + kPageFile);
    };
    site.pageMarker = [](qint64 n) { return kPageMarker + QString::number(n); };
    site.episode = [](const QString &listLine) -> std::optional<ListedEpisode> {
        if (!listLine.contains(kListLine))
            return std::nullopt;
        const std::optional<AddressAndTitle> episode = cutListingLine(listLine, kListDelete, kListToDollar, false);
        if (!episode)
            return std::nullopt;
        return ListedEpisode{episode->title, episode->address, episode->address};
    };
    site.realAddress = [](const QString &pageLine) -> std::optional<QString> {
        if (!pageLine.contains(kVideoLine))
            return std::nullopt;
        return cutRealAddress(pageLine, kVideoDelete, kVideoToBreak);
    };
    return collectTwoPass(site, fetcher, host);
}

}  // namespace reel
