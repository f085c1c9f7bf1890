// 偶偶网: album pages in UTF-8, then every episode's page for its title and id.
// The title comes from the episode page, so a failed episode adds no title.
#include "flvpicker/analyzer_common.h"

namespace flvpicker {

namespace detail {
// The set is built on the first call and lives as long as the program, so the reference stays
// valid. analyzeOouu looks the markers up by these names, so a name changed here must change there
// too.
const settingsfile::MarkerSet &oouuMarkers()
{
    // In the order the steps use them.
    static const settingsfile::MarkerSet set(
        QStringLiteral("flvpicker"), QStringLiteral("oouu"),
        {
            // The typed address's part that becomes pageBefore, the page number, pageAfter.
            textMarker(u"pagePart", ".html"),
            textMarker(u"pageBefore", "/"),
            textMarker(u"pageAfter", ".html"),
            textMarker(u"episodeStart", "<li class=\"spename\"><a href=\""),
            textMarker(u"linkEnd", "\" target=\"_blank\">"),
            textMarker(u"titleStart", "<h1>"),
            textMarker(u"titleEnd", "</h1>"),
            textMarker(u"idStart", "\"flashvars\",\"id="),
            textMarker(u"idEnd", "\""),
        });
    return set;
}
}  // namespace detail

namespace {
const char16_t *const kFailureLine = siteOf(SiteId::Oouu).failureLine;
const Charset kCharset = siteOf(SiteId::Oouu).charset;
}  // namespace

// The album pages, read through listClient, give only addresses; each episode page, read through
// episodeClient, gives the title and the id. The links are used as they stand, so no base address
// is taken from the settings.
RunResult analyzeOouu(webreq::Fetcher &listClient, webreq::Fetcher &episodeClient, const SiteSettings &, Host &host)
{
    using namespace detail;
    const SiteMarkers m(oouuMarkers());
    const QByteArray pagePart = m.bytes(u"pagePart"), pageBefore = m.bytes(u"pageBefore"),
                     pageAfter = m.bytes(u"pageAfter"), episodeStart = m.bytes(u"episodeStart"),
                     linkEnd = m.bytes(u"linkEnd"), titleStart = m.bytes(u"titleStart"),
                     titleEnd = m.bytes(u"titleEnd"), idStart = m.bytes(u"idStart"), idEnd = m.bytes(u"idEnd");
    Run run(host);
    // With the default markers, page 3 of "a/12.html" is "a/12/3.html". An address without
    // pagePart comes back unchanged for every n.
    const auto pageAddress = [&](const QByteArray &typed, int n) {
        return replaceEvery(typed, pagePart, pageBefore + QByteArray::number(n) + pageAfter);
    };
    return runPagedSite(
        run, listClient, {ClearLists::AfterSettling, kCharset, AddressShown::AfterFetch}, pageAddress,
        [&](const QByteArray &, const QByteArray &page) {
            const QList<Episode> episodes = episodePasses(page, episodeStart, [&](QByteArrayView &rest) {
                // Moving past the marker itself lets the next pass find the next episode instead
                // of this one again.
                rest = textFrom(rest, episodeStart, episodeStart.size());
                return Episode{textUpTo(rest, linkEnd).toByteArray(), {}};
            });
            expectEpisodes(episodeClient, episodes, kCharset);
            for (const Episode &e : episodes) {
                if (const std::optional<QByteArray> episode = fetchEpisodePage(episodeClient, e.address, kCharset)) {
                    // Converted before cutting, so that the title and the id are in the same code
                    // page as the failure line below.
                    const QByteArray text = utf8ToGbk(*episode);
                    const QByteArray title = textUpTo(textFrom(text, titleStart, titleStart.size()), titleEnd);
                    run.title(title);
                    // Both cuts start from the whole text, so the id may stand before or after the
                    // title on the page. Title "T" and id 77 give "T$77".
                    run.episodeLine(title + '$' + textUpTo(textFrom(text, idStart, idStart.size()), idEnd));
                } else {
                    // A failed episode still gets a line, so its place in the list is kept.
                    run.failureLine(gbk(kFailureLine));
                }
            }
        });
}

}  // namespace flvpicker
