// 六间房: list pages by "&page=", then every episode's page for its id.
#include "flvpicker/analyzer_common.h"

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
constexpr detail::Charset kCharset = detail::Charset::Utf8;

QList<detail::Episode> EpisodesOf(const QByteArray &pageText, const QByteArray &base)
{
    using namespace detail;
    return EpisodePasses(pageText, kEpisodeStart, [&base](QByteArrayView &page) {
        page = TextFrom(page, kEpisodeStart, kEpisodeSkip);
        Episode e;
        e.address = base + TextUpTo(page, kLinkEnd).toByteArray();
        page = TextFrom(page, kTitleStart, kTitleStart.size());
        e.title = TextUpTo(page, kTitleEnd).toByteArray();
        page = CutText(page, kAfterTitle, page.size());
        return e;
    });
}
}  // namespace

RunResult AnalyzeSixRoom(Host &host, webreq::Fetcher &listClient, webreq::Fetcher &episodeClient,
                         const SiteSettings &settings)
{
    using namespace detail;
    Run run(host);
    const auto pageAddress = [](const QByteArray &typed, int n) { return typed + kPageParameter + QByteArray::number(n); };
    // 六间房 leaves the address box as typed.
    return RunPagedSite(run, listClient, {ClearLists::BeforeSettling, kCharset, AddressShown::Never}, pageAddress,
                        [&](const QByteArray &, const QByteArray &page) {
        CollectEpisodes(run, episodeClient, EpisodesOf(page, settings.sixroom), kCharset, kFailureLine,
                        [](const Episode &e, const QByteArray &body) {
            const QByteArray rest = TextFrom(Utf8ToAnsi(body), kIdStart, kIdSkip);
            return e.title + '$' + CutText(rest, 1, MarkerPos(kIdEnd, rest) - kIdEndDrop);
        });
    });
}

}  // namespace flv
