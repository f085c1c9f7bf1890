// 偶偶网: album pages in UTF-8, then every episode's page for its title and id.
// The title comes from the episode page, so a failed episode adds no title.
#include "flvpicker/analyzer_common.h"

namespace flv {

namespace {
// Markers in the order the steps use them.
const QByteArray kPagePart = ".html";
QByteArray pagePart(int n) { return "/" + QByteArray::number(n) + ".html"; }
const QByteArray kEpisodeStart = "<li class=\"spename\"><a href=\"";
const QByteArray kLinkEnd = "\" target=\"_blank\">";
const QByteArray kTitleStart = "<h1>";
const QByteArray kTitleEnd = "</h1>";
const QByteArray kIdStart = "\"flashvars\",\"id=";
const QByteArray kIdEnd = "\"";
const char16_t kFailureLine[] = u"此片已经删除!";
constexpr detail::Charset kCharset = detail::Charset::Utf8;

QList<detail::Episode> EpisodesOf(const QByteArray &pageText)
{
    using namespace detail;
    QList<Episode> episodes;
    // Walked as a view, so that no step copies the rest of the text.
    QByteArrayView page = pageText;
    do {
        page = TextFrom(page, kEpisodeStart, kEpisodeStart.size());
        episodes.append({TextUpTo(page, kLinkEnd).toByteArray(), {}});
    } while (Occurs(kEpisodeStart, page));
    return episodes;
}
}  // namespace

RunResult AnalyzeOouu(Host &host, webreq::Fetcher &listClient, webreq::Fetcher &episodeClient, const SiteSettings &)
{
    using namespace detail;
    Run run(host);
    const std::optional<int> pageCount = BeginPagedRun(run, ClearLists::AfterSettling);
    if (!pageCount)
        return run.stopped();

    const QByteArray typed = host.readAddress();
    const bool complete = ForEachPage(
        listClient, *pageCount, kCharset, [&](int n) { return ReplaceEvery(typed, kPagePart, pagePart(n)); },
        [&](const QByteArray &address) {
            const std::optional<QByteArray> list = FetchListPage(run, listClient, address, kCharset);
            if (!list)
                return false;
            host.writeAddress(address);
            const QList<Episode> episodes = EpisodesOf(*list);
            ExpectEpisodes(episodeClient, episodes, kCharset);
            for (const Episode &e : episodes) {
                if (const std::optional<QByteArray> episode = FetchEpisodePage(episodeClient, e.address, kCharset)) {
                    const QByteArray text = Utf8ToAnsi(*episode);
                    const QByteArray title = TextUpTo(TextFrom(text, kTitleStart, kTitleStart.size()), kTitleEnd);
                    const QByteArray id = TextUpTo(TextFrom(text, kIdStart, kIdStart.size()), kIdEnd);
                    run.title(title);
                    run.episodeLine(title + '$' + id);
                } else {
                    run.failureLine(Ansi(kFailureLine));
                }
            }
            return true;
        });
    return complete ? run.finished() : run.stopped();
}

}  // namespace flv
