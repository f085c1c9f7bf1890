// Youku play list: listing pages ordered by "_orderby_9_", then one episode page per
// episode for its video identifier.

#include "reelgather/sites.h"
#include "reelgather/textcut.h"
#include "reelgather/twopass.h"

namespace reelgather {

// Turns a play list address into episode lines and video identifiers, by handing collectTwoPass a
// set of cuts built from a marker table. The table is built once, on first use, and its markers
// are loaded again for each run. The listing pass builds page addresses and looks for the next
// page's part; each episode line found then gives the address of a page that is searched for its
// identifier.
const settingsfile::MarkerSet &youkuMarkers()
{
    using settingsfile::MarkerKind;
    static const settingsfile::MarkerSet set(
        QStringLiteral("reelgather"), QStringLiteral("youku"),
        {
            // Listing pass: the page part goes in front of the address's file ending,
            // and the next page's part with its number keeps the pass going.
            {QStringLiteral("stemEnd"), QStringLiteral(".html"), MarkerKind::Text},
            {QStringLiteral("pagePart"), QStringLiteral("_orderby_9_page_"), MarkerKind::Text},
            // Listing lines.
            {QStringLiteral("episodeLine"), QStringLiteral("<h3><a rel="), MarkerKind::Line},
            {QStringLiteral("addressStart"), QStringLiteral("<h3><a rel=\"priv\" href=\""), MarkerKind::Line},
            {QStringLiteral("titleStart"), QStringLiteral("\" target=\"_blank\" title=\""), MarkerKind::Line},
            {QStringLiteral("titleEnd"), QStringLiteral("\">"), MarkerKind::Line},
            // Episode pages.
            {QStringLiteral("videoIdLine"), QStringLiteral("var videoId="), MarkerKind::Line},
            {QStringLiteral("videoIdStart"), QStringLiteral("var videoId=\""), MarkerKind::Line},
            {QStringLiteral("videoIdEnd"), QStringLiteral("\";"), MarkerKind::Line},
        });
    return set;
}

// The lambdas below hold references to this call's locals and parameters, so site must not outlive
// the call; collectTwoPass finishes with it before returning.
Collected collectYouku(webreq::Fetcher &fetcher, const QString &address, Host &host)
{
    const settingsfile::Markers mk = youkuMarkers().load();
    const QString stemEnd = mk.text(u"stemEnd");
    const QString pagePart = mk.text(u"pagePart");
    const QString episodeLine = mk.text(u"episodeLine");
    const QString addressStart = mk.text(u"addressStart");
    const QString titleStart = mk.text(u"titleStart");
    const QString titleEnd = mk.text(u"titleEnd");
    const QString videoIdLine = mk.text(u"videoIdLine");
    const QString videoIdStart = mk.text(u"videoIdStart");
    const QString videoIdEnd = mk.text(u"videoIdEnd");

    TwoPassSite site;
    // Qualified because the local variable site hides the function of that name.
    site.charset = QLatin1String(reelgather::site(SiteKey::Youku).charset);
    // Page 2 of "a.html" is "a_orderby_9_page_2.html"; page 1 gets its part too. An address
    // without stemEnd comes back unchanged for every n.
    site.pageAddress = [&](qint64 n) {
        QString page = address;
        return page.replace(stemEnd, pagePart + QString::number(n) + stemEnd);
    };
    site.pageMarker = [&](qint64 n) { return pagePart + QString::number(n); };
    site.episodeLine = episodeLine;
    // With the default markers, <h3><a rel="priv" href="A" target="_blank" title="T"> becomes A$T,
    // then address A and title T. Spaces inside a title are lost, tabs stay.
    const ListingLineCut listingCut(addressStart, titleStart, titleEnd, false);
    site.episode = [&](QStringView listLine) -> std::optional<ListedEpisode> {
        const std::optional<AddressAndTitle> episode = listingCut(listLine);
        if (!episode)
            return std::nullopt;
        return ListedEpisode{episode->title, episode->address, episode->address};
    };
    site.realAddressLine = videoIdLine;
    const RealAddressCut realCut(videoIdStart, videoIdEnd);
    // Never nullopt, so each marked line yields an entry: var videoId="12"; becomes 12 and a CR
    // LF.
    site.realAddress = [&](QStringView pageLine) -> std::optional<QString> { return realCut(pageLine); };
    return collectTwoPass(fetcher, site, host);
}

}  // namespace reelgather
