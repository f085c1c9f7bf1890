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
    return EpisodePasses(pageText, kEpisodeStart, [](QByteArrayView &page) {
        page = TextFrom(page, kEpisodeStart, kEpisodeStart.size());
        return Episode{TextUpTo(page, kLinkEnd).toByteArray(), {}};
    });
}
}  // namespace

RunResult AnalyzeOouu(Host &host, webreq::Fetcher &listClient, webreq::Fetcher &episodeClient, const SiteSettings &)
{
    using namespace detail;
    Run run(host);
    const auto pageAddress = [](const QByteArray &typed, int n) { return ReplaceEvery(typed, kPagePart, pagePart(n)); };
    return RunPagedSite(run, listClient, {ClearLists::AfterSettling, kCharset, AddressShown::AfterFetch}, pageAddress,
                        [&](const QByteArray &, const QByteArray &page) {
        const QList<Episode> episodes = EpisodesOf(page);
        ExpectEpisodes(episodeClient, episodes, kCharset);
        for (const Episode &e : episodes) {
            if (const std::optional<QByteArray> episode = FetchEpisodePage(episodeClient, e.address, kCharset)) {
                const QByteArray text = Utf8ToAnsi(*episode);
                const QByteArray title = TextUpTo(TextFrom(text, kTitleStart, kTitleStart.size()), kTitleEnd);
                run.title(title);
                run.episodeLine(title + '$' + TextUpTo(TextFrom(text, kIdStart, kIdStart.size()), kIdEnd));
            } else {
                run.failureLine(Ansi(kFailureLine));
            }
        }
    });
}

}  // namespace flv
