// 六间房: list pages by "&page=", then every episode's page for its id.
#include "flvpicker/analyzer_common.h"

namespace flv {

namespace {
// Markers in the order the steps use them.
const QByteArray kPageParameter = "&page=";
const QByteArray kEpisodeStart = "<p class=\"videobar1\"><a href=\"";
constexpr qsizetype kEpisodeSkip = 31;  // the marker and the link's leading "/"
const QByteArray kLinkEnd = "\" rel=\"";
const QByteArray kTitleStart = "title=\"";
const QByteArray kTitleEnd = "\"";
constexpr qsizetype kAfterTitle = 50;
const QByteArray kIdStart = "pageMessage.evid =";
constexpr qsizetype kIdSkip = 20;       // the marker, a space and the opening quote
const QByteArray kIdEnd = ";";
constexpr qsizetype kIdEndDrop = 3;     // the id ends two units before the ";"
const char16_t kFailureLine[] = u"此片已经删除!";
constexpr detail::Charset kCharset = detail::Charset::Utf8;

QList<detail::Episode> EpisodesOf(const QByteArray &pageText, const QByteArray &base)
{
    using namespace detail;
    QList<Episode> episodes;
    // Walked as a view, so that no step copies the rest of the text.
    QByteArrayView page = pageText;
    do {
        page = TextFrom(page, kEpisodeStart, kEpisodeSkip);
        Episode e;
        e.address = base + TextUpTo(page, kLinkEnd).toByteArray();
        page = TextFrom(page, kTitleStart, kTitleStart.size());
        e.title = TextUpTo(page, kTitleEnd).toByteArray();
        page = CutText(page, kAfterTitle, page.size());
        episodes.append(std::move(e));
    } while (Occurs(kEpisodeStart, page));
    return episodes;
}
}  // namespace

RunResult AnalyzeSixRoom(Host &host, webreq::Fetcher &listClient, webreq::Fetcher &episodeClient,
                         const SiteSettings &settings)
{
    using namespace detail;
    Run run(host);
    const std::optional<int> pageCount = BeginPagedRun(run, ClearLists::BeforeSettling);
    if (!pageCount)
        return run.stopped();

    const QByteArray typed = host.readAddress();
    const bool complete = ForEachPage(
        listClient, *pageCount, kCharset, [&](int n) { return typed + kPageParameter + QByteArray::number(n); },
        [&](const QByteArray &address) {
            const std::optional<QByteArray> list = FetchListPage(run, listClient, address, kCharset);
            if (!list)
                return false;
            const QList<Episode> episodes = EpisodesOf(*list, settings.sixroom);
            ExpectEpisodes(episodeClient, episodes, kCharset);
            for (const Episode &e : episodes) {
                run.title(e.title);
                const std::optional<QByteArray> episode = FetchEpisodePage(episodeClient, e.address, kCharset);
                if (!episode) {
                    run.failureLine(Ansi(kFailureLine));
                    continue;
                }
                const QByteArray rest = TextFrom(Utf8ToAnsi(*episode), kIdStart, kIdSkip);
                const QByteArray id = CutText(rest, 1, MarkerPos(kIdEnd, rest) - kIdEndDrop);
                run.episodeLine(e.title + '$' + id);
            }
            return true;
        });
    return complete ? run.finished() : run.stopped();
}

}  // namespace flv
