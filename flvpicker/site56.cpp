// 56网: album pages in code page 936, then every episode's page for its flash id.
#include "analyzer_common.h"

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
}  // namespace

void Analyze56(Host &host, Fetcher &idHTTP1, Fetcher &idHTTP2, const SiteSettings &settings)
{
    using namespace detail;
    const std::optional<int> pageCount = BeginPagedRun(host, ClearLists::AfterSettling);
    if (!pageCount)
        return;

    const QByteArray typed = host.readEdit1();
    const QByteArray flashStart = flashMarker(settings.site56);
    for (int n = 1; n <= *pageCount; ++n) {
        const QByteArray address = ReplaceEvery(typed, kPagePart, pagePart(n));
        std::optional<QByteArray> list = FetchListPage(host, idHTTP1, address, Decode::None);
        if (!list)
            return;
        const QByteArray pageText = std::move(*list);
        // Walked as a view, so that no step copies the rest of the text.
        QByteArrayView page = pageText;
        const QByteArray linkPrefix = TextUpTo(address, kLinkPrefixEnd);
        host.writeEdit1(address);
        bool more = false;
        do {
            page = TextFrom(page, kEpisodeStart, kEpisodeStart.size());
            const QByteArray link = linkPrefix + TextUpTo(page, kLinkEnd).toByteArray();
            const QByteArray title = TextUpTo(TextFrom(page, kTitleStart, kTitleStart.size()), kTitleEnd).toByteArray();
            host.appendMemo1(title);
            if (const std::optional<QByteArray> episode = idHTTP2.get(link)) {
                const QByteArray flashId = TextUpTo(TextFrom(*episode, flashStart, flashStart.size()), kFlashIdEnd);
                host.appendMemo2(title + "$n_" + flashId);
            } else {
                host.appendMemo2(Ansi(kFailureLine));
            }
            more = Occurs(kEpisodeStart, page);
        } while (more);
    }
}

}  // namespace flv
