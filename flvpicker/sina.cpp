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
    const auto pageAddress = [](const QByteArray &typed, int n) { return ReplaceEvery(typed, kPagePart, pagePart(n)); };
    return RunPagedSite(run, listClient, {ClearLists::AfterSettling, kCharset, AddressShown::AfterFetch}, pageAddress,
                        [&](const QByteArray &, const QByteArray &pageText) {
        // Walked as a view, so that no step copies the rest of the text.
        QByteArrayView page = pageText;
        do {
            page = TextFrom(page, kEpisodeStart, kEpisodeStart.size());
            const QByteArray value = ReplaceEvery(TextUpTo(page, kValueEnd).toByteArray(), kValueHyphen, kValueUid);
            const QByteArray title = TextUpTo(TextFrom(page, kTitleStart, kTitleStart.size()), kTitleEnd).toByteArray();
            run.title(title);
            run.episodeLine(title + '$' + value);
        } while (Occurs(kEpisodeStart, page));
    });
}

}  // namespace flv
