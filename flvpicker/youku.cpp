// 优酷网: a play list's pages, then every episode's page for its video id.
#include "analyzer_common.h"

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
}  // namespace

void AnalyzeYouku(Host &host, Fetcher &idHTTP1, Fetcher &idHTTP2, const SiteSettings &)
{
    using namespace detail;
    const std::optional<int> pageCount = BeginPagedRun(host, ClearLists::BeforeSettling);
    if (!pageCount)
        return;

    const QByteArray typed = host.readEdit1();
    const std::optional<QByteArray> first = FetchListPage(host, idHTTP1, typed, Decode::Utf8);
    if (!first)
        return;
    const QByteArray sortText = TextFrom(*first, kPageOneLink, kPageOneLink.size());
    const QByteArray sortKey = CutText(sortText, MarkerPos(kSortKey, sortText) + kSortKey.size(), 1);
    const QByteArray stem = TextUpTo(typed, kStemEnd);

    for (int n = 1; n <= *pageCount; ++n) {
        const QByteArray address = stem + "_orderby_" + sortKey + "_page_" + QByteArray::number(n) + ".html";
        host.writeEdit1(address);
        std::optional<QByteArray> list = FetchListPage(host, idHTTP1, address, Decode::Utf8);
        if (!list)
            return;
        const QByteArray pageText = std::move(*list);
        // Walked as a view, so that no step copies the rest of the text.
        QByteArrayView page = pageText;
        bool more = false;
        do {
            page = TextFrom(page, kEpisodeStart, kEpisodeStart.size());
            const QByteArray link = TextUpTo(page, kLinkEnd).toByteArray();
            page = TextFrom(page, kTitleStart, kTitleStart.size());
            const QByteArray title = TextUpTo(page, kTitleEnd).toByteArray();
            page = CutText(page, kAfterTitle, page.size());
            more = Occurs(kEpisodeStart, page);
            host.appendMemo1(title);
            const std::optional<QByteArray> episode = idHTTP2.get(link);
            if (!episode) {
                host.appendMemo2(Ansi(kFailureLine));
                continue;
            }
            const QByteArray text = Utf8ToAnsi(*episode);
            const QByteArray videoId = TextUpTo(TextFrom(text, kVideoIdStart, kVideoIdStart.size()), kVideoIdEnd);
            host.appendMemo2(title + '$' + videoId);
        } while (more);
    }
}

}  // namespace flv
