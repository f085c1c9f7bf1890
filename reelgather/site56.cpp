// 56 album: listing pages "album-p-<n>_aid", then one episode page per episode, read
// relative to the album's directory, for its flash address.

#include "reelgather/sites.h"
#include "reelgather/textcut.h"
#include "reelgather/twopass.h"

namespace reelgather {

// Collects an album in two passes: the marker table supplies the fixed texts, and collect56 turns
// them into a set of callbacks that collectTwoPass drives. The callbacks build each listing page's
// address, cut episodes out of listing lines and cut the flash address out of an episode page's
// line. They hold references to collect56's locals, so they are valid only until that call
// returns.
const settingsfile::MarkerSet &site56Markers()
{
    using settingsfile::MarkerKind;
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const settingsfile::MarkerSet set(
        QStringLiteral("reelgather"), QStringLiteral("site56"),
        {
            // The album's directory ends at the "/" that begins this.
            {QStringLiteral("directoryEnd"), QStringLiteral("/album-aid-"), MarkerKind::Text},
            // Listing pass: the album's name part becomes the page part, its number and
            // the page end; the next page's part, number and end keep the pass going.
            {QStringLiteral("albumPart"), QStringLiteral("album-aid"), MarkerKind::Text},
            {QStringLiteral("pagePart"), QStringLiteral("album-p-"), MarkerKind::Text},
            {QStringLiteral("pageEnd"), QStringLiteral("_aid"), MarkerKind::Text},
            // Listing lines.
            {QStringLiteral("episodeLine"), QStringLiteral("<p class=\"videoTitle\">"), MarkerKind::Line},
            {QStringLiteral("addressStart"), QStringLiteral("<p class=\"videoTitle\"><a href=\""), MarkerKind::Line},
            {QStringLiteral("titleStart"), QStringLiteral("\" title=\""), MarkerKind::Line},
            {QStringLiteral("titleEnd"), QStringLiteral("\">"), MarkerKind::Line},
            // Episode pages.
            {QStringLiteral("flashLine"), QStringLiteral("<span>flash地址：</span>"), MarkerKind::Line},
            {QStringLiteral("flashStart"),
             QStringLiteral("<p><span>flash地址：</span><input id=\"flashurl\" class=\"input\" type=\"text\" "
                            "onclick=\"this.select();CopyInBoard(this.value);\" value=\""),
             MarkerKind::Line},
            {QStringLiteral("flashEnd"),
             QStringLiteral(".swf\"> <input class=\"btn_new\" type=\"button\" value=\"复制\" "
                            "onclick=\"document.getElementById('flashurl').click();\" /></p>"),
             MarkerKind::Line},
        });
    return set;
}

Collected collect56(webreq::Fetcher &fetcher, const QString &address, const QString &base56, Host &host)
{
    // Loaded on each run, before any callback is built, so one run works with one set of texts
    // throughout.
    const settingsfile::Markers mk = site56Markers().load();
    const QString directoryEnd = mk.text(u"directoryEnd");
    const QString albumPart = mk.text(u"albumPart");
    const QString pagePart = mk.text(u"pagePart");
    const QString pageEnd = mk.text(u"pageEnd");
    const QString episodeLine = mk.text(u"episodeLine");
    const QString addressStart = mk.text(u"addressStart");
    const QString titleStart = mk.text(u"titleStart");
    const QString titleEnd = mk.text(u"titleEnd");
    const QString flashLine = mk.text(u"flashLine");
    const QString flashStart = mk.text(u"flashStart");
    const QString flashEnd = mk.text(u"flashEnd");

    const qsizetype dirEnd = address.indexOf(directoryEnd);
    // The + 1 keeps the "/" itself: in "w1/album-aid-7.html" the marker is found at 2, and left(3)
    // gives "w1/". Without the marker the directory is empty and an episode's address is used as
    // the listing gave it.
    const QString directory = dirEnd < 0 ? QString() : address.left(dirEnd + 1);
    const auto pageMarker = [&](qint64 n) { return pagePart + QString::number(n) + pageEnd; };

    TwoPassSite site;
    site.charset = QLatin1String(reelgather::site(SiteKey::Site56).charset);
    site.pageAddress = [&](qint64 n) {
        // replace() changes the string in place, hence the copy. For page 2, "album-aid-7.html"
        // becomes "album-p-2_aid-7.html"; an address lacking albumPart stays the same for every n.
        QString page = address;
        return page.replace(albumPart, pageMarker(n));
    };
    // Shares the lambda pageAddress uses, so both spell a page's number alike.
    site.pageMarker = pageMarker;
    site.episodeLine = episodeLine;
    const ListingLineCut listingCut(addressStart, titleStart, titleEnd, true);
    site.episode = [&](QStringView listLine) -> std::optional<ListedEpisode> {
        const std::optional<AddressAndTitle> episode = listingCut(listLine);
        if (!episode)
            return std::nullopt;
        // The address is passed twice: as the listing has it, and with the directory in front.
        return ListedEpisode{episode->title, episode->address, directory + episode->address};
    };
    site.realAddressLine = flashLine;
    const RealAddressCut realCut(flashStart, flashEnd);
    site.realAddress = [&](QStringView pageLine) -> std::optional<QString> {
        // The base address goes first, then the spaces, so base56 must match the text as the page
        // spells it. A string is returned in every case, never nullopt.
        QString flash = removeAll(realCut(pageLine), base56);
        flash.remove(QLatin1Char(' '));
        return flash;
    };
    return collectTwoPass(fetcher, site, host);
}

}  // namespace reelgather
