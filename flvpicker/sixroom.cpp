// 六间房: list pages by "&page=", then every episode's page for its id.
#include "flvpicker/analyzer_common.h"

namespace flvpicker {

namespace detail {
// A beyondMarker value is added to the length of the marker before it, while a numberMarker value
// is used as a plain number. The Markers constructor does this arithmetic.
const settingsfile::MarkerSet &sixRoomMarkers()
{
    // In the order the steps use them.
    static const settingsfile::MarkerSet set(QStringLiteral("flvpicker"), QStringLiteral("sixroom"),
                                             {
                                                 textMarker(u"pagePart", "&page="),
                                                 textMarker(u"episodeStart", "<p class=\"videobar1\"><a href=\""),
                                                 // After the marker, the link's leading "/".
                                                 beyondMarker(u"episodeBeyond", 1),
                                                 textMarker(u"linkEnd", "\" rel=\""),
                                                 textMarker(u"titleStart", "title=\""),
                                                 textMarker(u"titleEnd", "\""),
                                                 numberMarker(u"afterTitle", 50),
                                                 textMarker(u"idStart", "pageMessage.evid ="),
                                                 // After the marker, a space and the opening quote.
                                                 beyondMarker(u"idBeyond", 2),
                                                 textMarker(u"idEnd", ";"),
                                                 // The id ends two units before the end marker.
                                                 numberMarker(u"idEndDrop", 3),
                                             });
    return set;
}
}  // namespace detail

namespace {
const char16_t *const kFailureLine = siteOf(SiteId::SixRoom).failureLine;
const Charset kCharset = siteOf(SiteId::SixRoom).charset;

// The marker values are looked up once and kept for the whole run, with the skips already worked
// out, so the lambdas need only a reference to this.
struct Markers {
    explicit Markers(const detail::SiteMarkers &m)
        : pagePart(m.bytes(u"pagePart")), episodeStart(m.bytes(u"episodeStart")),
          episodeSkip(episodeStart.size() + m.number(u"episodeBeyond")), linkEnd(m.bytes(u"linkEnd")),
          titleStart(m.bytes(u"titleStart")), titleEnd(m.bytes(u"titleEnd")), afterTitle(m.number(u"afterTitle")),
          idStart(m.bytes(u"idStart")), idSkip(idStart.size() + m.number(u"idBeyond")), idEnd(m.bytes(u"idEnd")),
          idEndDrop(m.number(u"idEndDrop"))
    {
    }
    // The order of the fields matters: members are initialized in declaration order, and
    // episodeSkip and idSkip are computed from episodeStart and idStart, which must therefore
    // stand before them.
    QByteArray pagePart, episodeStart;
    qsizetype episodeSkip;  // from the marker's start, as the cut counts
    QByteArray linkEnd, titleStart, titleEnd;
    qsizetype afterTitle;
    QByteArray idStart;
    qsizetype idSkip;
    QByteArray idEnd;
    qsizetype idEndDrop;
};

// Each pass takes one episode from the view: the link first, then the title that follows it, then
// a step forward so that the next pass starts further on.
QList<detail::Episode> episodesOf(const QByteArray &pageText, const QByteArray &base, const Markers &k)
{
    using namespace detail;
    return episodePasses(pageText, k.episodeStart, [&base, &k](QByteArrayView &page) {
        // The extra byte drops the link's leading "/", because the default base address already
        // ends with one: "/watch/5" becomes the base followed by "watch/5".
        page = textFrom(page, k.episodeStart, k.episodeSkip);
        Episode e;
        e.address = base + textUpTo(page, k.linkEnd).toByteArray();
        page = textFrom(page, k.titleStart, k.titleStart.size());
        e.title = textUpTo(page, k.titleEnd).toByteArray();
        // Position 50, counted from the start of the title, drops 49 bytes. If fewer than 50 are
        // left, the view becomes empty.
        page = cutText(page, k.afterTitle, page.size());
        return e;
    });
}
}  // namespace

// The list pages give addresses and titles, and the episode pages only the id. k is declared
// before the lambdas and outlives the run, since they hold it by reference.
RunResult analyzeSixRoom(webreq::Fetcher &listClient, webreq::Fetcher &episodeClient, const SiteSettings &settings,
                         Host &host)
{
    using namespace detail;
    const Markers k{SiteMarkers(sixRoomMarkers())};
    Run run(host);
    // The number is appended for every page asked for: page 3 of "list?u=5" is "list?u=5&page=3".
    const auto pageAddress
        = [&k](const QByteArray &typed, int n) { return typed + k.pagePart + QByteArray::number(n); };
    // 六间房 leaves the address box as typed.
    return runPagedSite(run, listClient, {ClearLists::BeforeSettling, kCharset, AddressShown::Never}, pageAddress,
                        [&](const QByteArray &, const QByteArray &page) {
                            collectEpisodes(run, episodeClient, episodesOf(page, settings.base(SiteId::SixRoom), k),
                                            kCharset, kFailureLine, [&k](const Episode &e, const QByteArray &body) {
                                                // The page is converted before the id is cut, so the
                                                // id joins the title as code page 936 text. rest is
                                                // a QByteArray and not a view, because the converted
                                                // page is a temporary that is gone after this
                                                // statement.
                                                const QByteArray rest = textFrom(utf8ToGbk(body), k.idStart, k.idSkip);
                                                // The closing quote and the byte before it are left
                                                // out. If rest begins with abcdX"; the semicolon is
                                                // at position 7, the count is 4 and the id is
                                                // "abcd". Without an end marker the count is
                                                // negative and the id is empty.
                                                return e.title + '$'
                                                    + cutText(rest, 1, markerPos(k.idEnd, rest) - k.idEndDrop);
                                            });
                        });
}

}  // namespace flvpicker
