// 新浪网: album pages in code page 936; the episode lines come from the pages alone.
#include "analyzer_common.h"

namespace flv {

namespace {
// Markers in the order the steps use them.
const QByteArray kPagePart = ".html";
QByteArray pagePart(int n) { return "/" + QByteArray::number(n) + "/1.html"; }
const QByteArray kEpisodeStart = "name=\"ckvalue\" value=\"";
const QByteArray kValueEnd = "\">";
const QByteArray kValueHyphen = "-";
const QByteArray kValueUid = "&uid=";
const QByteArray kTitleStart = "target=\"_blank\" title=\"";
const QByteArray kTitleEnd = "\">";
}  // namespace

void AnalyzeSina(Host &host, Fetcher &idHTTP1, Fetcher &, const SiteSettings &)
{
    using namespace detail;
    const std::optional<int> pageCount = BeginPagedRun(host, ClearLists::AfterSettling);
    if (!pageCount)
        return;

    const QByteArray typed = host.readEdit1();
    for (int n = 1; n <= *pageCount; ++n) {
        const QByteArray address = ReplaceEvery(typed, kPagePart, pagePart(n));
        std::optional<QByteArray> list = FetchListPage(host, idHTTP1, address, Decode::None);
        if (!list)
            return;
        host.writeEdit1(address);
        const QByteArray pageText = std::move(*list);
        // Walked as a view, so that no step copies the rest of the text.
        QByteArrayView page = pageText;
        bool more = false;
        do {
            page = TextFrom(page, kEpisodeStart, kEpisodeStart.size());
            const QByteArray value = ReplaceEvery(TextUpTo(page, kValueEnd).toByteArray(), kValueHyphen, kValueUid);
            const QByteArray title = TextUpTo(TextFrom(page, kTitleStart, kTitleStart.size()), kTitleEnd).toByteArray();
            host.appendMemo1(title);
            host.appendMemo2(title + '$' + value);
            more = Occurs(kEpisodeStart, page);
        } while (more);
    }
}

}  // namespace flv
