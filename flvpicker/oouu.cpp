// 偶偶网: album pages in UTF-8, then every episode's page for its title and id.
// The title comes from the episode page, so a failed episode adds no title.
#include "flvpicker/analyzer_common.h"

namespace flvpicker {

namespace detail {
const settingsfile::MarkerSet &OouuMarkers()
{
    // In the order the steps use them.
    static const settingsfile::MarkerSet set(
        QStringLiteral("flvpicker"), QStringLiteral("oouu"),
        {
            // The typed address's part that becomes pageBefore, the page number, pageAfter.
            TextMarker(u"pagePart", ".html"),
            TextMarker(u"pageBefore", "/"),
            TextMarker(u"pageAfter", ".html"),
            TextMarker(u"episodeStart", "<li class=\"spename\"><a href=\""),
            TextMarker(u"linkEnd", "\" target=\"_blank\">"),
            TextMarker(u"titleStart", "<h1>"),
            TextMarker(u"titleEnd", "</h1>"),
            TextMarker(u"idStart", "\"flashvars\",\"id="),
            TextMarker(u"idEnd", "\""),
        });
    return set;
}
}  // namespace detail

namespace {
const char16_t kFailureLine[] = u"此片已经删除!";
const Charset kCharset = siteOf(SiteId::Oouu).charset;
}  // namespace

RunResult AnalyzeOouu(Host &host, webreq::Fetcher &listClient, webreq::Fetcher &episodeClient, const SiteSettings &)
{
    using namespace detail;
    const SiteMarkers m(OouuMarkers());
    const QByteArray pagePart = m.bytes(u"pagePart"), pageBefore = m.bytes(u"pageBefore"),
                     pageAfter = m.bytes(u"pageAfter"), episodeStart = m.bytes(u"episodeStart"),
                     linkEnd = m.bytes(u"linkEnd"), titleStart = m.bytes(u"titleStart"),
                     titleEnd = m.bytes(u"titleEnd"), idStart = m.bytes(u"idStart"), idEnd = m.bytes(u"idEnd");
    Run run(host);
    const auto pageAddress = [&](const QByteArray &typed, int n) {
        return ReplaceEvery(typed, pagePart, pageBefore + QByteArray::number(n) + pageAfter);
    };
    return RunPagedSite(
        run, listClient, {ClearLists::AfterSettling, kCharset, AddressShown::AfterFetch}, pageAddress,
        [&](const QByteArray &, const QByteArray &page) {
            const QList<Episode> episodes = EpisodePasses(page, episodeStart, [&](QByteArrayView &rest) {
                rest = TextFrom(rest, episodeStart, episodeStart.size());
                return Episode{TextUpTo(rest, linkEnd).toByteArray(), {}};
            });
            ExpectEpisodes(episodeClient, episodes, kCharset);
            for (const Episode &e : episodes) {
                if (const std::optional<QByteArray> episode = FetchEpisodePage(episodeClient, e.address, kCharset)) {
                    const QByteArray text = Utf8ToAnsi(*episode);
                    const QByteArray title = TextUpTo(TextFrom(text, titleStart, titleStart.size()), titleEnd);
                    run.title(title);
                    run.episodeLine(title + '$' + TextUpTo(TextFrom(text, idStart, idStart.size()), idEnd));
                } else {
                    run.failureLine(Ansi(kFailureLine));
                }
            }
        });
}

}  // namespace flvpicker
