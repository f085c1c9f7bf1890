// 新浪网: album pages in code page 936; the episode lines come from the pages alone.
#include "flvpicker/analyzer_common.h"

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
constexpr detail::Charset kCharset = detail::Charset::Gbk;
}  // namespace

RunResult AnalyzeSina(Host &host, webreq::Fetcher &listClient, webreq::Fetcher &, const SiteSettings &)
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
            // Walked as a view, so that no step copies the rest of the text.
            QByteArrayView page = *list;
            bool more = false;
            do {
                page = TextFrom(page, kEpisodeStart, kEpisodeStart.size());
                const QByteArray value = ReplaceEvery(TextUpTo(page, kValueEnd).toByteArray(), kValueHyphen, kValueUid);
                const QByteArray title = TextUpTo(TextFrom(page, kTitleStart, kTitleStart.size()), kTitleEnd).toByteArray();
                run.title(title);
                run.episodeLine(title + '$' + value);
                more = Occurs(kEpisodeStart, page);
            } while (more);
            return true;
        });
    return complete ? run.finished() : run.stopped();
}

}  // namespace flv
