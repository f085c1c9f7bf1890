// 土豆网: one play-list feed; every item gives an episode line, Memo1 stays empty.
#include "analyzer_common.h"

namespace flv {

namespace {
// Markers in the order the steps use them.
const QByteArray kListIdStart = "id/";
const QByteArray kListIdEnd = "/";
const QByteArray kFeedPath = "playlist/rss.do?lid=";
const QByteArray kItemStart = "<description />";
const QByteArray kTitleStart = "<title>";
const QByteArray kTitleEnd = "</title>";
const QByteArray kIdStart = "<tudou:info id=\"";
const QByteArray kIdEnd = "\" pubDate=\"";
const QByteArray kItemEnd = "</item>";
const QByteArray kNextItem = "<title>";
}  // namespace

void AnalyzeTudou(Host &host, Fetcher &idHTTP1, Fetcher &, const SiteSettings &settings)
{
    using namespace detail;
    host.clearMemo1();
    host.clearMemo2();
    const QByteArray typed = host.readEdit1();
    const QByteArray listId = TextUpTo(TextFrom(typed, kListIdStart, kListIdStart.size()), kListIdEnd);
    std::optional<QByteArray> fetched = FetchListPage(host, idHTTP1, settings.tudou + kFeedPath + listId, Decode::Utf8);
    if (!fetched)
        return;
    const QByteArray feedText = std::move(*fetched);
    // Walked as a view, so that no step copies the rest of the text.
    QByteArrayView feed = feedText;
    bool more = false;
    do {
        feed = TextFrom(feed, kItemStart, kItemStart.size());
        const QByteArray title = TextUpTo(TextFrom(feed, kTitleStart, kTitleStart.size()), kTitleEnd).toByteArray();
        const QByteArray id = TextUpTo(TextFrom(feed, kIdStart, kIdStart.size()), kIdEnd).toByteArray();
        feed = TextFrom(feed, kItemEnd, kItemEnd.size());
        more = Occurs(kNextItem, feed);
        host.appendMemo2(title + '$' + id);
    } while (more);
}

}  // namespace flv
