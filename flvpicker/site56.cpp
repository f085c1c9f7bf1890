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
    return EpisodePasses(pageText, kEpisodeStart, [&linkPrefix](QByteArrayView &page) {
        page = TextFrom(page, kEpisodeStart, kEpisodeStart.size());
        return Episode{linkPrefix + TextUpTo(page, kLinkEnd).toByteArray(),
                       TextUpTo(TextFrom(page, kTitleStart, kTitleStart.size()), kTitleEnd).toByteArray()};
    });
}
}  // namespace

RunResult Analyze56(Host &host, webreq::Fetcher &listClient, webreq::Fetcher &episodeClient, const SiteSettings &settings)
{
    using namespace detail;
    Run run(host);
    const QByteArray flashStart = flashMarker(settings.site56);
    const auto pageAddress = [](const QByteArray &typed, int n) { return ReplaceEvery(typed, kPagePart, pagePart(n)); };
    return RunPagedSite(run, listClient, {ClearLists::AfterSettling, kCharset, AddressShown::AfterFetch}, pageAddress,
                        [&](const QByteArray &address, const QByteArray &page) {
        CollectEpisodes(run, episodeClient, EpisodesOf(page, TextUpTo(address, kLinkPrefixEnd)), kCharset,
                        kFailureLine, [&](const Episode &e, const QByteArray &body) {
            return e.title + "$n_" + TextUpTo(TextFrom(body, flashStart, flashStart.size()), kFlashIdEnd);
        });
    });
}

}  // namespace flv
