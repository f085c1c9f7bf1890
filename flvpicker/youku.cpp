// 优酷网: a play list's pages, then every episode's page for its video id.
#include "flvpicker/analyzer_common.h"

namespace flv {

namespace {
// Markers in the order the steps use them.
const QByteArray kPageOneLink = "<a class=\"hover\">1</a>";
const QByteArray kSortKey = "orderby_";
const QByteArray kStemEnd = ".html";
const QByteArray kEpisodeStart = "<a rel=\"priv\" href=\"";
const QByteArray kLinkEnd = "\" target=\"_blank\"";
const QByteArray kTitleStart = "title=\"";
const QByteArray kTitleEnd = "\">";
constexpr qsizetype kAfterTitle = 50;  // the title and what follows it up to unit 49 are dropped
const QByteArray kVideoIdStart = "fo.addVariable(\"VideoIDS\",";
const QByteArray kVideoIdEnd = ");";
const char16_t kFailureLine[] = u"此片已经删除或采集出错!请手动检查!";
constexpr detail::Charset kCharset = detail::Charset::Utf8;

// Every pass of the episode loop over one list page; the first is always made.
QList<detail::Episode> EpisodesOf(const QByteArray &pageText)
{
    using namespace detail;
    return EpisodePasses(pageText, kEpisodeStart, [](QByteArrayView &page) {
        page = TextFrom(page, kEpisodeStart, kEpisodeStart.size());
        Episode e;
        e.address = TextUpTo(page, kLinkEnd).toByteArray();
        page = TextFrom(page, kTitleStart, kTitleStart.size());
        e.title = TextUpTo(page, kTitleEnd).toByteArray();
        page = CutText(page, kAfterTitle, page.size());
        return e;
    });
}
}  // namespace

RunResult AnalyzeYouku(Host &host, webreq::Fetcher &listClient, webreq::Fetcher &episodeClient, const SiteSettings &)
{
    using namespace detail;
    Run run(host);
    // The count is checked before anything happens, and read for the run only once the
    // first page is in, so that a count typed meanwhile is the one collected.
    if (!BeginPagedRun(run, ClearLists::BeforeSettling))
        return run.stopped();

    const QByteArray typed = host.readAddress();
    const std::optional<QByteArray> first = FetchListPage(run, listClient, typed, kCharset);
    if (!first)
        return run.stopped();
    const QByteArray sortText = TextFrom(*first, kPageOneLink, kPageOneLink.size());
    const QByteArray sortKey = CutText(sortText, MarkerPos(kSortKey, sortText) + kSortKey.size(), 1);
    const QByteArray stem = TextUpTo(typed, kStemEnd);
    const std::optional<int> pageCount = ReadPageCount(run);
    if (!pageCount)
        return run.stopped();

    const auto pageAddress = [&](int n) {
        return stem + "_orderby_" + sortKey + "_page_" + QByteArray::number(n) + ".html";
    };
    return CollectPages(run, listClient, {ClearLists::BeforeSettling, kCharset, AddressShown::BeforeFetch},
                        *pageCount, pageAddress, [&](const QByteArray &, const QByteArray &page) {
        CollectEpisodes(run, episodeClient, EpisodesOf(page), kCharset, kFailureLine,
                        [](const Episode &e, const QByteArray &body) {
            const QByteArray text = Utf8ToAnsi(body);
            return e.title + '$' + TextUpTo(TextFrom(text, kVideoIdStart, kVideoIdStart.size()), kVideoIdEnd);
        });
    });
}

}  // namespace flv
