// 土豆网: one play-list feed; every item gives an episode line, the title list stays empty.
#include "flvpicker/analyzer_common.h"

namespace flvpicker {

namespace detail {
// The set is built on the first call and kept for the program's life. Each name here must match
// the one analyzeTudou asks for; titleStart and nextItem have the same default text but serve two
// steps, a cut and the loop test.
const settingsfile::MarkerSet &tudouMarkers()
{
    // In the order the steps use them.
    static const settingsfile::MarkerSet set(QStringLiteral("flvpicker"), QStringLiteral("tudou"),
                                             {
                                                 textMarker(u"listIdStart", "id/"),
                                                 textMarker(u"listIdEnd", "/"),
                                                 textMarker(u"feedPath", "playlist/rss.do?lid="),
                                                 textMarker(u"itemStart", "<description />"),
                                                 textMarker(u"titleStart", "<title>"),
                                                 textMarker(u"titleEnd", "</title>"),
                                                 textMarker(u"idStart", "<tudou:info id=\""),
                                                 textMarker(u"idEnd", "\" pubDate=\""),
                                                 textMarker(u"itemEnd", "</item>"),
                                                 textMarker(u"nextItem", "<title>"),
                                             });
    return set;
}
}  // namespace detail

// The second client stays unnamed because the feed carries both title and id, so no episode page
// is fetched.
RunResult analyzeTudou(webreq::Fetcher &listClient, webreq::Fetcher &, const SiteSettings &settings, Host &host)
{
    using namespace detail;
    const SiteMarkers m(tudouMarkers());
    const QByteArray listIdStart = m.bytes(u"listIdStart"), listIdEnd = m.bytes(u"listIdEnd"),
                     itemStart = m.bytes(u"itemStart"), titleStart = m.bytes(u"titleStart"),
                     titleEnd = m.bytes(u"titleEnd"), idStart = m.bytes(u"idStart"), idEnd = m.bytes(u"idEnd"),
                     itemEnd = m.bytes(u"itemEnd"), nextItem = m.bytes(u"nextItem");
    Run run(host);
    // The lists are emptied before the fetch, so a run that stops there leaves no lines of an
    // earlier one.
    run.clearLists();
    const QByteArray typed = host.readAddress();
    // With the default markers "abc/id/123/" gives 123: "id/" is at unit 5, the skip of 3 starts
    // the cut at unit 8, and the next slash ends it. Without that closing slash the id is empty.
    const QByteArray listId = textUpTo(textFrom(typed, listIdStart, listIdStart.size()), listIdEnd);
    const std::optional<QByteArray> fetched = fetchListPage(
        run, listClient, settings.base(SiteId::Tudou) + m.bytes(u"feedPath") + listId, siteOf(SiteId::Tudou).charset);
    if (!fetched)
        return run.stopped();
    // Walked as a view, so that no step copies the rest of the text.
    QByteArrayView feed = *fetched;
    bool more = false;
    // The body runs before the test, so an empty feed still gives one line, a bare "$".
    do {
        feed = textFrom(feed, itemStart, itemStart.size());
        // Title and id are both cut from the same feed position, so their order within the item
        // does not matter.
        const QByteArray title = textUpTo(textFrom(feed, titleStart, titleStart.size()), titleEnd).toByteArray();
        const QByteArray id = textUpTo(textFrom(feed, idStart, idStart.size()), idEnd).toByteArray();
        feed = textFrom(feed, itemEnd, itemEnd.size());
        // Tested only after the cut past itemEnd, so the title just read cannot count as the next
        // one.
        more = occurs(nextItem, feed);
        run.episodeLine(title + '$' + id);
    } while (more);
    return run.finished();
}

}  // namespace flvpicker
