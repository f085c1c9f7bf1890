// 土豆网: one play-list feed; every item gives an episode line, the title list stays empty.
#include "flvpicker/analyzer_common.h"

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

RunResult AnalyzeTudou(Host &host, webreq::Fetcher &listClient, webreq::Fetcher &, const SiteSettings &settings)
{
    using namespace detail;
    Run run(host);
    run.clearLists();
    const QByteArray typed = host.readAddress();
    const QByteArray listId = TextUpTo(TextFrom(typed, kListIdStart, kListIdStart.size()), kListIdEnd);
    const std::optional<QByteArray> fetched =
        FetchListPage(run, listClient, settings.tudou + kFeedPath + listId, Charset::Utf8);
    if (!fetched)
        return run.stopped();
    // Walked as a view, so that no step copies the rest of the text.
    QByteArrayView feed = *fetched;
    bool more = false;
    do {
        feed = TextFrom(feed, kItemStart, kItemStart.size());
        const QByteArray title = TextUpTo(TextFrom(feed, kTitleStart, kTitleStart.size()), kTitleEnd).toByteArray();
        const QByteArray id = TextUpTo(TextFrom(feed, kIdStart, kIdStart.size()), kIdEnd).toByteArray();
        feed = TextFrom(feed, kItemEnd, kItemEnd.size());
        more = Occurs(kNextItem, feed);
        run.episodeLine(title + '$' + id);
    } while (more);
    return run.finished();
}

}  // namespace flv
