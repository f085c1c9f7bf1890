// 爽TV站: one album page in code page 936; the album's own pair first, then every
// episode's play page for its address.
#include "flvpicker/analyzer_common.h"

namespace flv {

namespace {
// Markers in the order the steps use them.
const QByteArray kAlbumAddressStart = "url =\"";
constexpr qsizetype kAlbumAddressWindow = 200;  // the end marker must lie this close
const QByteArray kAlbumAddressEnd = "\";";
const QByteArray kAlbumTitleStart = "<span class=\"red strong\">";
const QByteArray kBlockEnd = "</div>";
const QByteArray kAlbumTitleEnd = "</span>";
const QByteArray kEpisodeStart = "<a href=\"";
const QByteArray kLinkEnd = "\">";
const QByteArray kEpisodeTitleEnd = "</a></li>";
constexpr qsizetype kAfterTitle = 10;
const QByteArray kPlayPage = "play.asp";
const QByteArray kAddressStart = "url =\"";
const QByteArray kAddressEnd = "\";";
const char16_t kFailureLine[] = u"此片已经删除或采集出错!请手动检查!";
const char16_t kPageFailedText[] = u"出错,请重新复制网址!";
constexpr detail::Charset kCharset = detail::Charset::Gbk;
}  // namespace

RunResult AnalyzeShuangTV(Host &host, webreq::Fetcher &listClient, webreq::Fetcher &episodeClient,
                          const SiteSettings &settings)
{
    using namespace detail;
    Run run(host);
    run.clearLists();
    const QByteArray typed = host.readAddress();
    const webreq::Reply fetched = listClient.get(PageAddress(typed, kCharset));
    if (!fetched.ok) {
        run.tell(QString::fromUtf16(kPageFailedText));
        host.writeAddress({});
        return run.stopped();
    }
    // Walked as a view, so that no step copies the rest of the page.
    QByteArrayView page = fetched.body;

    const QByteArrayView window = CutText(page, MarkerPos(kAlbumAddressStart, page) + kAlbumAddressStart.size(),
                                          kAlbumAddressWindow);
    const QByteArray albumAddress = TextUpTo(window, kAlbumAddressEnd).toByteArray();
    page = TextFrom(page, kAlbumTitleStart, kAlbumTitleStart.size());
    page = TextUpTo(page, kBlockEnd);
    const QByteArray albumTitle = TextUpTo(page, kAlbumTitleEnd).toByteArray();

    const QByteArray playBase = settings.shuangtv + kPlayPage;
    const QList<Episode> episodes = EpisodePasses(page, kEpisodeStart, [&playBase](QByteArrayView &rest) {
        rest = TextFrom(rest, kEpisodeStart, kEpisodeStart.size());
        Episode e;
        e.address = playBase + TextUpTo(rest, kLinkEnd).toByteArray();
        rest = TextFrom(rest, kLinkEnd, kLinkEnd.size());
        e.title = TextUpTo(rest, kEpisodeTitleEnd).toByteArray();
        rest = CutText(rest, kAfterTitle, rest.size());
        return e;
    });

    run.title(albumTitle);
    run.episodeLine(albumTitle + '$' + albumAddress);
    CollectEpisodes(run, episodeClient, episodes, kCharset, kFailureLine, [](const Episode &e, const QByteArray &body) {
        return e.title + '$' + TextUpTo(TextFrom(body, kAddressStart, kAddressStart.size()), kAddressEnd);
    });
    return run.finished();
}

}  // namespace flv
