// 56网: album pages in code page 936, then every episode's page for its flash id.
#include "flvpicker/analyzer_common.h"

namespace flv {

namespace {
// Markers in the order the steps use them.
const QByteArray kPagePart = "album-aid";
QByteArray pagePart(int n) { return "album-p-" + QByteArray::number(n) + "_aid"; }
const QByteArray kLinkPrefixEnd = "album";
const QByteArray kEpisodeStart = "<p class=\"videoImg\"><a href=\"";
const QByteArray kLinkEnd = "\">";
const QByteArray kTitleStart = "title=\"";
const QByteArray kTitleEnd = "\">";
QByteArray flashMarker(const QByteArray &base) { return "value=\"" + base + "n_"; }
const QByteArray kFlashIdEnd = ".swf";
const char16_t kFailureLine[] = u"此片已经删除!";
constexpr detail::Charset kCharset = detail::Charset::Gbk;

QList<detail::Episode> EpisodesOf(const QByteArray &pageText, const QByteArray &linkPrefix)
{
    using namespace detail;
    QList<Episode> episodes;
    // Walked as a view, so that no step copies the rest of the text.
    QByteArrayView page = pageText;
    do {
        page = TextFrom(page, kEpisodeStart, kEpisodeStart.size());
        Episode e;
        e.address = linkPrefix + TextUpTo(page, kLinkEnd).toByteArray();
        e.title = TextUpTo(TextFrom(page, kTitleStart, kTitleStart.size()), kTitleEnd).toByteArray();
        episodes.append(std::move(e));
    } while (Occurs(kEpisodeStart, page));
    return episodes;
}
}  // namespace

RunResult Analyze56(Host &host, webreq::Fetcher &listClient, webreq::Fetcher &episodeClient, const SiteSettings &settings)
{
    using namespace detail;
    Run run(host);
    const std::optional<int> pageCount = BeginPagedRun(run, ClearLists::AfterSettling);
    if (!pageCount)
        return run.stopped();

    const QByteArray typed = host.readAddress();
    const QByteArray flashStart = flashMarker(settings.site56);
    const bool complete = ForEachPage(
        listClient, *pageCount, kCharset, [&](int n) { return ReplaceEvery(typed, kPagePart, pagePart(n)); },
        [&](const QByteArray &address) {
            const std::optional<QByteArray> list = FetchListPage(run, listClient, address, kCharset);
            if (!list)
                return false;
            const QList<Episode> episodes = EpisodesOf(*list, TextUpTo(address, kLinkPrefixEnd));
            host.writeAddress(address);
            ExpectEpisodes(episodeClient, episodes, kCharset);
            for (const Episode &e : episodes) {
                run.title(e.title);
                if (const std::optional<QByteArray> episode = FetchEpisodePage(episodeClient, e.address, kCharset)) {
                    const QByteArray flashId = TextUpTo(TextFrom(*episode, flashStart, flashStart.size()), kFlashIdEnd);
                    run.episodeLine(e.title + "$n_" + flashId);
                } else {
                    run.failureLine(Ansi(kFailureLine));
                }
            }
            return true;
        });
    return complete ? run.finished() : run.stopped();
}

}  // namespace flv
