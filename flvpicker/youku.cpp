// 优酷网: a play list's pages, then every episode's page for its video id.
#include "flvpicker/analyzer_common.h"

namespace flvpicker {

namespace detail {
const settingsfile::MarkerSet &YoukuMarkers()
{
    // In the order the steps use them.
    static const settingsfile::MarkerSet set(QStringLiteral("flvpicker"), QStringLiteral("youku"),
                                             {
                                                 TextMarker(u"pageOneLink", "<a class=\"hover\">1</a>"),
                                                 TextMarker(u"sortKey", "orderby_"),
                                                 TextMarker(u"stemEnd", ".html"),
                                                 TextMarker(u"orderPart", "_orderby_"),
                                                 TextMarker(u"pagePart", "_page_"),
                                                 TextMarker(u"pageEnd", ".html"),
                                                 TextMarker(u"episodeStart", "<a rel=\"priv\" href=\""),
                                                 TextMarker(u"linkEnd", "\" target=\"_blank\""),
                                                 TextMarker(u"titleStart", "title=\""),
                                                 TextMarker(u"titleEnd", "\">"),
                                                 // The title and what follows it up to unit 49 are dropped.
                                                 NumberMarker(u"afterTitle", 50),
                                                 TextMarker(u"videoIdStart", "fo.addVariable(\"VideoIDS\","),
                                                 TextMarker(u"videoIdEnd", ");"),
                                             });
    return set;
}
}  // namespace detail

namespace {
const char16_t kFailureLine[] = u"此片已经删除或采集出错!请手动检查!";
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
    QByteArray pageOneLink, sortKey, stemEnd, orderPart, pagePart, pageEnd, episodeStart, linkEnd, titleStart, titleEnd;
    qsizetype afterTitle;
    QByteArray videoIdStart, videoIdEnd;
};

// Every pass of the episode loop over one list page; the first is always made.
QList<detail::Episode> EpisodesOf(const QByteArray &pageText, const Markers &k)
{
    using namespace detail;
    return EpisodePasses(pageText, k.episodeStart, [&k](QByteArrayView &page) {
        page = TextFrom(page, k.episodeStart, k.episodeStart.size());
        Episode e;
        e.address = TextUpTo(page, k.linkEnd).toByteArray();
        page = TextFrom(page, k.titleStart, k.titleStart.size());
        e.title = TextUpTo(page, k.titleEnd).toByteArray();
        page = CutText(page, k.afterTitle, page.size());
        return e;
    });
}
}  // namespace

RunResult AnalyzeYouku(Host &host, webreq::Fetcher &listClient, webreq::Fetcher &episodeClient, const SiteSettings &)
{
    using namespace detail;
    const Markers k{SiteMarkers(YoukuMarkers())};
    Run run(host);
    // The count is checked before anything happens, and read for the run only once the
    // first page is in, so that a count typed meanwhile is the one collected.
    if (!BeginPagedRun(run, ClearLists::BeforeSettling))
        return run.stopped();

    const QByteArray typed = host.readAddress();
    const std::optional<QByteArray> first = FetchListPage(run, listClient, typed, kCharset);
    if (!first)
        return run.stopped();
    const QByteArray sortText = TextFrom(*first, k.pageOneLink, k.pageOneLink.size());
    const QByteArray sortKey = CutText(sortText, MarkerPos(k.sortKey, sortText) + k.sortKey.size(), 1);
    const QByteArray stem = TextUpTo(typed, k.stemEnd);
    const std::optional<int> pageCount = ReadPageCount(run);
    if (!pageCount)
        return run.stopped();

    const auto pageAddress
        = [&](int n) { return stem + k.orderPart + sortKey + k.pagePart + QByteArray::number(n) + k.pageEnd; };
    return CollectPages(run, listClient, {ClearLists::BeforeSettling, kCharset, AddressShown::BeforeFetch}, *pageCount,
                        pageAddress, [&](const QByteArray &, const QByteArray &page) {
                            CollectEpisodes(run, episodeClient, EpisodesOf(page, k), kCharset, kFailureLine,
                                            [&k](const Episode &e, const QByteArray &body) {
                                                const QByteArray text = Utf8ToAnsi(body);
                                                return e.title + '$'
                                                    + TextUpTo(TextFrom(text, k.videoIdStart, k.videoIdStart.size()),
                                                               k.videoIdEnd);
                                            });
                        });
}

}  // namespace flvpicker
