// 爽TV站: one album page in code page 936; the album's own pair first, then every
// episode's play page for its address.
#include "flvpicker/analyzer_common.h"

namespace flvpicker {

namespace detail {
// The two number markers are byte counts used by the cuts in analyzeShuangTV, not text to search
// for. The names here must match the ones looked up there.
const settingsfile::MarkerSet &shuangTVMarkers()
{
    // In the order the steps use them.
    static const settingsfile::MarkerSet set(QStringLiteral("flvpicker"), QStringLiteral("shuangtv"),
                                             {
                                                 textMarker(u"albumAddressStart", "url =\""),
                                                 // The end marker must lie this close after the start marker.
                                                 numberMarker(u"albumAddressWindow", 200),
                                                 textMarker(u"albumAddressEnd", "\";"),
                                                 textMarker(u"albumTitleStart", "<span class=\"red strong\">"),
                                                 textMarker(u"blockEnd", "</div>"),
                                                 textMarker(u"albumTitleEnd", "</span>"),
                                                 textMarker(u"episodeStart", "<a href=\""),
                                                 textMarker(u"linkEnd", "\">"),
                                                 textMarker(u"titleEnd", "</a></li>"),
                                                 numberMarker(u"afterTitle", 10),
                                                 textMarker(u"playPage", "play.asp"),
                                                 textMarker(u"addressStart", "url =\""),
                                                 textMarker(u"addressEnd", "\";"),
                                             });
    return set;
}
}  // namespace detail

namespace {
const char16_t *const kFailureLine = siteOf(SiteId::ShuangTV).failureLine;
// Told when the album page itself cannot be fetched, which ends the run; kFailureLine stands in
// for a single episode and the run goes on.
const char16_t kPageFailedText[] = u"出错,请重新复制网址!";
const Charset kCharset = siteOf(SiteId::ShuangTV).charset;
}  // namespace

// A single album page gives the album's pair and the episode list, so this analyzer fetches it
// directly instead of going through a page loop. The episode addresses are known only after each
// play page has been fetched through episodeClient.
RunResult analyzeShuangTV(webreq::Fetcher &listClient, webreq::Fetcher &episodeClient, const SiteSettings &settings,
                          Host &host)
{
    using namespace detail;
    const SiteMarkers m(shuangTVMarkers());
    const QByteArray albumAddressStart = m.bytes(u"albumAddressStart"), albumAddressEnd = m.bytes(u"albumAddressEnd"),
                     albumTitleStart = m.bytes(u"albumTitleStart"), blockEnd = m.bytes(u"blockEnd"),
                     albumTitleEnd = m.bytes(u"albumTitleEnd"), episodeStart = m.bytes(u"episodeStart"),
                     linkEnd = m.bytes(u"linkEnd"), titleEnd = m.bytes(u"titleEnd"),
                     addressStart = m.bytes(u"addressStart"), addressEnd = m.bytes(u"addressEnd");
    const qsizetype albumAddressWindow = m.number(u"albumAddressWindow"), afterTitle = m.number(u"afterTitle");

    Run run(host);
    // Cleared before the fetch, so a page that fails leaves no lines of an earlier run behind.
    run.clearLists();
    const QByteArray typed = host.readAddress();
    const webreq::Reply fetched = listClient.get(addressInCharset(typed, kCharset));
    if (!fetched.ok) {
        run.tell(QString::fromUtf16(kPageFailedText));
        host.writeAddress({});
        return run.stopped();
    }
    // Walked as a view, so that no step copies the rest of the page.
    QByteArrayView page = fetched.body;

    // Only the 200 bytes after the start marker are searched for the end marker. If it is not
    // among them, textUpTo returns nothing and the album address stays empty, instead of running
    // on to some later match.
    const QByteArrayView window
        = cutText(page, markerPos(albumAddressStart, page) + albumAddressStart.size(), albumAddressWindow);
    const QByteArray albumAddress = textUpTo(window, albumAddressEnd).toByteArray();
    // From here on the page only shrinks, so the album address had to be cut out before this. The
    // view is narrowed to the block that starts after albumTitleStart and ends at blockEnd, which
    // keeps links further down the page out of the episode list. Without a blockEnd the view
    // becomes empty.
    page = textFrom(page, albumTitleStart, albumTitleStart.size());
    page = textUpTo(page, blockEnd);
    const QByteArray albumTitle = textUpTo(page, albumTitleEnd).toByteArray();

    // Each link's text is appended directly to this, so a link "?id=5" becomes the base address
    // followed by "play.asp?id=5".
    const QByteArray playBase = settings.base(SiteId::ShuangTV) + m.bytes(u"playPage");
    const QList<Episode> episodes = episodePasses(page, episodeStart, [&](QByteArrayView &rest) {
        rest = textFrom(rest, episodeStart, episodeStart.size());
        Episode e;
        e.address = playBase + textUpTo(rest, linkEnd).toByteArray();
        // The title begins where the link's end marker stops, so the address must be cut before
        // this step.
        rest = textFrom(rest, linkEnd, linkEnd.size());
        e.title = textUpTo(rest, titleEnd).toByteArray();
        // The position counts from 1 and from the start of the title: 10 drops nine bytes. That is
        // the length of the default titleEnd, so even an empty title does not make the step run
        // into the next episode's marker.
        rest = cutText(rest, afterTitle, rest.size());
        return e;
    });

    run.title(albumTitle);
    run.episodeLine(albumTitle + '$' + albumAddress);
    collectEpisodes(run, episodeClient, episodes, kCharset, kFailureLine,
                    [&](const Episode &e, const QByteArray &body) {
                        // The play page is cut without conversion, since the site's pages are
                        // already in code page 936. A page without addressEnd gives the title and
                        // a bare "$".
                        return e.title + '$' + textUpTo(textFrom(body, addressStart, addressStart.size()), addressEnd);
                    });
    return run.finished();
}

}  // namespace flvpicker
