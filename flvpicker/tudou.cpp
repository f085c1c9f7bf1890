// 土豆网: one play-list feed; every item gives an episode line, the title list stays empty.
#include "flvpicker/analyzer_common.h"

namespace flvpicker {

namespace detail {
const settingsfile::MarkerSet &TudouMarkers()
{
    // In the order the steps use them.
    static const settingsfile::MarkerSet set(QStringLiteral("flvpicker"), QStringLiteral("tudou"),
                                             {
                                                 TextMarker(u"listIdStart", "id/"),
                                                 TextMarker(u"listIdEnd", "/"),
                                                 TextMarker(u"feedPath", "playlist/rss.do?lid="),
                                                 TextMarker(u"itemStart", "<description />"),
                                                 TextMarker(u"titleStart", "<title>"),
                                                 TextMarker(u"titleEnd", "</title>"),
                                                 TextMarker(u"idStart", "<tudou:info id=\""),
                                                 TextMarker(u"idEnd", "\" pubDate=\""),
                                                 TextMarker(u"itemEnd", "</item>"),
                                                 TextMarker(u"nextItem", "<title>"),
                                             });
    return set;
}
}  // namespace detail

RunResult AnalyzeTudou(Host &host, webreq::Fetcher &listClient, webreq::Fetcher &, const SiteSettings &settings)
{
    using namespace detail;
    const SiteMarkers m(TudouMarkers());
    const QByteArray listIdStart = m.bytes(u"listIdStart"), listIdEnd = m.bytes(u"listIdEnd"),
                     itemStart = m.bytes(u"itemStart"), titleStart = m.bytes(u"titleStart"),
                     titleEnd = m.bytes(u"titleEnd"), idStart = m.bytes(u"idStart"), idEnd = m.bytes(u"idEnd"),
                     itemEnd = m.bytes(u"itemEnd"), nextItem = m.bytes(u"nextItem");
    Run run(host);
    run.clearLists();
    const QByteArray typed = host.readAddress();
    const QByteArray listId = TextUpTo(TextFrom(typed, listIdStart, listIdStart.size()), listIdEnd);
    const std::optional<QByteArray> fetched
        = FetchListPage(run, listClient, settings.tudou + m.bytes(u"feedPath") + listId, siteOf(SiteId::Tudou).charset);
    if (!fetched)
        return run.stopped();
    // Walked as a view, so that no step copies the rest of the text.
    QByteArrayView feed = *fetched;
    bool more = false;
    do {
        feed = TextFrom(feed, itemStart, itemStart.size());
        const QByteArray title = TextUpTo(TextFrom(feed, titleStart, titleStart.size()), titleEnd).toByteArray();
        const QByteArray id = TextUpTo(TextFrom(feed, idStart, idStart.size()), idEnd).toByteArray();
        feed = TextFrom(feed, itemEnd, itemEnd.size());
        more = Occurs(nextItem, feed);
        run.episodeLine(title + '$' + id);
    } while (more);
    return run.finished();
}

}  // namespace flvpicker
