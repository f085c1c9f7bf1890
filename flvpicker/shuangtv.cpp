// 爽TV站: one album page in code page 936; the album's own pair first, then every
// episode's play page for its address.
#include "analyzer_common.h"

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
}  // namespace

void AnalyzeShuangTV(Host &host, Fetcher &idHTTP1, Fetcher &idHTTP2, const SiteSettings &settings)
{
    using namespace detail;
    host.clearMemo1();
    host.clearMemo2();
    const QByteArray typed = host.readEdit1();
    const std::optional<QByteArray> fetched = idHTTP1.get(typed);
    if (!fetched) {
        host.message(QString::fromUtf16(kPageFailedText), QString::fromUtf16(kMessageCaption));
        host.writeEdit1({});
        return;
    }
    // Walked as a view, so that no step copies the rest of the page.
    QByteArrayView page = *fetched;

    const QByteArrayView window = CutText(page, MarkerPos(kAlbumAddressStart, page) + kAlbumAddressStart.size(),
                                          kAlbumAddressWindow);
    const QByteArray albumAddress = TextUpTo(window, kAlbumAddressEnd).toByteArray();
    page = TextFrom(page, kAlbumTitleStart, kAlbumTitleStart.size());
    page = TextUpTo(page, kBlockEnd);
    const QByteArray albumTitle = TextUpTo(page, kAlbumTitleEnd).toByteArray();
    host.appendMemo1(albumTitle);
    host.appendMemo2(albumTitle + '$' + albumAddress);

    bool more = false;
    do {
        page = TextFrom(page, kEpisodeStart, kEpisodeStart.size());
        const QByteArray link = TextUpTo(page, kLinkEnd).toByteArray();
        page = TextFrom(page, kLinkEnd, kLinkEnd.size());
        const QByteArray title = TextUpTo(page, kEpisodeTitleEnd).toByteArray();
        page = CutText(page, kAfterTitle, page.size());
        more = Occurs(kEpisodeStart, page);
        host.appendMemo1(title);
        const std::optional<QByteArray> episode = idHTTP2.get(settings.shuangtv + kPlayPage + link);
        if (!episode) {
            host.appendMemo2(Ansi(kFailureLine));
            continue;
        }
        const QByteArray address = TextUpTo(TextFrom(*episode, kAddressStart, kAddressStart.size()), kAddressEnd);
        host.appendMemo2(title + '$' + address);
    } while (more);
}

}  // namespace flv
