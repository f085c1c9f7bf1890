// 偶偶网: album pages in UTF-8, then every episode's page for its title and id.
// The title comes from the episode page, so a failed episode adds nothing to Memo1.
#include "analyzer_common.h"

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
}  // namespace

void AnalyzeOouu(Host &host, Fetcher &idHTTP1, Fetcher &idHTTP2, const SiteSettings &)
{
    using namespace detail;
    const std::optional<int> pageCount = BeginPagedRun(host, ClearLists::AfterSettling);
    if (!pageCount)
        return;

    const QByteArray typed = host.readEdit1();
    for (int n = 1; n <= *pageCount; ++n) {
        const QByteArray address = ReplaceEvery(typed, kPagePart, pagePart(n));
        std::optional<QByteArray> list = FetchListPage(host, idHTTP1, address, Decode::Utf8);
        if (!list)
            return;
        host.writeEdit1(address);
        const QByteArray pageText = std::move(*list);
        // Walked as a view, so that no step copies the rest of the text.
        QByteArrayView page = pageText;
        bool more = false;
        do {
            page = TextFrom(page, kEpisodeStart, kEpisodeStart.size());
            const QByteArray link = TextUpTo(page, kLinkEnd).toByteArray();
            if (const std::optional<QByteArray> episode = idHTTP2.get(link)) {
                const QByteArray text = Utf8ToAnsi(*episode);
                const QByteArray title = TextUpTo(TextFrom(text, kTitleStart, kTitleStart.size()), kTitleEnd);
                const QByteArray id = TextUpTo(TextFrom(text, kIdStart, kIdStart.size()), kIdEnd);
                host.appendMemo1(title);
                host.appendMemo2(title + '$' + id);
            } else {
                host.appendMemo2(Ansi(kFailureLine));
            }
            more = Occurs(kEpisodeStart, page);
        } while (more);
    }
}

}  // namespace flv
