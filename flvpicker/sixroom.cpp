// 六间房: list pages by "&page=", then every episode's page for its id.
#include "analyzer_common.h"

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
}  // namespace

void AnalyzeSixRoom(Host &host, Fetcher &idHTTP1, Fetcher &idHTTP2, const SiteSettings &settings)
{
    using namespace detail;
    const std::optional<int> pageCount = BeginPagedRun(host, ClearLists::BeforeSettling);
    if (!pageCount)
        return;

    const QByteArray typed = host.readEdit1();
    for (int n = 1; n <= *pageCount; ++n) {
        const QByteArray address = typed + kPageParameter + QByteArray::number(n);
        std::optional<QByteArray> list = FetchListPage(host, idHTTP1, address, Decode::Utf8);
        if (!list)
            return;
        const QByteArray pageText = std::move(*list);
        // Walked as a view, so that no step copies the rest of the text.
        QByteArrayView page = pageText;
        bool more = false;
        do {
            page = TextFrom(page, kEpisodeStart, kEpisodeSkip);
            const QByteArray link = TextUpTo(page, kLinkEnd).toByteArray();
            page = TextFrom(page, kTitleStart, kTitleStart.size());
            const QByteArray title = TextUpTo(page, kTitleEnd).toByteArray();
            page = CutText(page, kAfterTitle, page.size());
            more = Occurs(kEpisodeStart, page);
            host.appendMemo1(title);
            const std::optional<QByteArray> episode = idHTTP2.get(settings.sixroom + link);
            if (!episode) {
                host.appendMemo2(Ansi(kFailureLine));
                continue;
            }
            const QByteArray rest = TextFrom(Utf8ToAnsi(*episode), kIdStart, kIdSkip);
            const QByteArray id = CutText(rest, 1, MarkerPos(kIdEnd, rest) - kIdEndDrop);
            host.appendMemo2(title + '$' + id);
        } while (more);
    }
}

}  // namespace flv
