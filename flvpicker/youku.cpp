// 优酷网: a play list's pages, then every episode's page for its video id.
#include "flvpicker/analyzer_common.h"

namespace flvpicker {

namespace detail {
// The set is built on the first call and then shared. Markers below looks its entries up by these
// names as plain strings, so a renamed entry must be renamed there too; the compiler sees no
// mismatch.
const settingsfile::MarkerSet &youkuMarkers()
{
    // In the order the steps use them.
    static const settingsfile::MarkerSet set(QStringLiteral("flvpicker"), QStringLiteral("youku"),
                                             {
                                                 textMarker(u"pageOneLink", "<a class=\"hover\">1</a>"),
                                                 textMarker(u"sortKey", "orderby_"),
                                                 textMarker(u"stemEnd", ".html"),
                                                 textMarker(u"orderPart", "_orderby_"),
                                                 textMarker(u"pagePart", "_page_"),
                                                 textMarker(u"pageEnd", ".html"),
                                                 textMarker(u"episodeStart", "<a rel=\"priv\" href=\""),
                                                 textMarker(u"linkEnd", "\" target=\"_blank\""),
                                                 textMarker(u"titleStart", "title=\""),
                                                 textMarker(u"titleEnd", "\">"),
                                                 // The title and what follows it up to unit 49 are dropped.
                                                 numberMarker(u"afterTitle", 50),
                                                 textMarker(u"videoIdStart", "fo.addVariable(\"VideoIDS\","),
                                                 textMarker(u"videoIdEnd", ");"),
                                             });
    return set;
}
}  // namespace detail

namespace {
const char16_t *const kFailureLine = siteOf(SiteId::Youku).failureLine;
// One character set serves the typed page, the list pages and the episode pages alike.
const Charset kCharset = siteOf(SiteId::Youku).charset;

struct Markers {
    explicit Markers(const detail::SiteMarkers &m)
        : pageOneLink(m.bytes(u"pageOneLink")), sortKey(m.bytes(u"sortKey")), stemEnd(m.bytes(u"stemEnd")),
          orderPart(m.bytes(u"orderPart")), pagePart(m.bytes(u"pagePart")), pageEnd(m.bytes(u"pageEnd")),
          episodeStart(m.bytes(u"episodeStart")), linkEnd(m.bytes(u"linkEnd")), titleStart(m.bytes(u"titleStart")),
          titleEnd(m.bytes(u"titleEnd")), afterTitle(m.number(u"afterTitle")), videoIdStart(m.bytes(u"videoIdStart")),
          videoIdEnd(m.bytes(u"videoIdEnd"))
    {
    }
    QByteArray pageOneLink, sortKey, stemEnd, orderPart, pagePart, pageEnd;
    Marker episodeStart;  // searched on every pass
    QByteArray linkEnd, titleStart, titleEnd;
    qsizetype afterTitle;
    Marker videoIdStart;  // searched in every episode page
    QByteArray videoIdEnd;
};

// Every pass of the episode loop over one list page; the first is always made. The
// loop of episodePasses, except that the search telling whether another pass follows
// is the one that finds where it starts, so that the page is searched once per pass.
QList<detail::Episode> episodesOf(const QByteArray &pageText, const Markers &k)
{
    using namespace detail;
    QList<Episode> episodes;
    QByteArrayView page = pageText;
    qsizetype at = k.episodeStart.posIn(page);
    do {
        page = cutText(page, at + k.episodeStart.size(), page.size());
        Episode e;
        e.address = textUpTo(page, k.linkEnd).toByteArray();
        page = textFrom(page, k.titleStart, k.titleStart.size());
        e.title = textUpTo(page, k.titleEnd).toByteArray();
        page = cutText(page, k.afterTitle, page.size());
        episodes.append(std::move(e));
        at = k.episodeStart.posIn(page);
    } while (at != 0);
    return episodes;
}
}  // namespace

RunResult analyzeYouku(webreq::Fetcher &listClient, webreq::Fetcher &episodeClient, const SiteSettings &, Host &host)
{
    using namespace detail;
    const Markers k{SiteMarkers(youkuMarkers())};
    Run run(host);
    // The count is checked before anything happens, and read for the run only once the
    // first page is in, so that a count typed meanwhile is the one collected.
    if (!beginPagedRun(run, ClearLists::BeforeSettling))
        return run.stopped();

    const QByteArray typed = host.readAddress();
    const std::optional<QByteArray> first = fetchListPage(run, listClient, typed, kCharset);
    if (!first)
        return run.stopped();
    const QByteArray sortText = textFrom(*first, k.pageOneLink, k.pageOneLink.size());
    const QByteArray sortKey = cutText(sortText, markerPos(k.sortKey, sortText) + k.sortKey.size(), 1);
    const QByteArray stem = textUpTo(typed, k.stemEnd);
    const std::optional<int> pageCount = pageCountOf(run);
    if (!pageCount)
        return run.stopped();

    const auto pageAddress
        = [&](int n) { return stem + k.orderPart + sortKey + k.pagePart + QByteArray::number(n) + k.pageEnd; };
    return collectPages(
        run, listClient, {ClearLists::BeforeSettling, kCharset, AddressShown::BeforeFetch}, *pageCount, pageAddress,
        [&](const QByteArray &, const QByteArray &page) {
            collectEpisodes(run, episodeClient, episodesOf(page, k), kCharset, kFailureLine,
                            [&k](const Episode &e, const QByteArray &body) {
                                const QByteArray text = utf8ToGbk(body);
                                const QByteArrayView id
                                    = textUpTo(cutText(QByteArrayView(text),
                                                       k.videoIdStart.posIn(text) + k.videoIdStart.size(), text.size()),
                                               k.videoIdEnd);
                                QByteArray line;
                                line.reserve(e.title.size() + 1 + id.size());
                                line.append(e.title).append('$').append(id);
                                return line;
                            });
        });
}

}  // namespace flvpicker
