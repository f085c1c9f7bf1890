// 56网: album pages in code page 936, then every episode's page for its flash id.
#include "flvpicker/analyzer_common.h"

namespace flvpicker {

namespace detail {
// The table is built once, on the first call. Its entries are fetched by name in analyze56, and
// flashStart and flashIdStart are used there only as parts of one longer marker.
const settingsfile::MarkerSet &site56Markers()
{
    // In the order the steps use them.
    static const settingsfile::MarkerSet set(
        QStringLiteral("flvpicker"), QStringLiteral("site56"),
        {
            // The typed address's part that becomes pageBefore, the page number, pageAfter.
            textMarker(u"pagePart", "album-aid"),
            textMarker(u"pageBefore", "album-p-"),
            textMarker(u"pageAfter", "_aid"),
            textMarker(u"linkPrefixEnd", "album"),
            textMarker(u"episodeStart", "<p class=\"videoImg\"><a href=\""),
            textMarker(u"linkEnd", "\">"),
            textMarker(u"titleStart", "title=\""),
            textMarker(u"titleEnd", "\">"),
            // The flash marker is flashStart, the 56 base address, then flashIdStart.
            textMarker(u"flashStart", "value=\""),
            textMarker(u"flashIdStart", "n_"),
            textMarker(u"flashIdEnd", ".swf"),
        });
    return set;
}
}  // namespace detail

namespace {
const char16_t *const kFailureLine = siteOf(SiteId::Site56).failureLine;
const Charset kCharset = siteOf(SiteId::Site56).charset;
}  // namespace

// Each album page gives links and titles, and each episode page gives the flash id. The base
// address from the settings is used only to recognize the flash address in an episode page, not to
// build the episode addresses.
RunResult analyze56(webreq::Fetcher &listClient, webreq::Fetcher &episodeClient, const SiteSettings &settings,
                    Host &host)
{
    using namespace detail;
    const SiteMarkers m(site56Markers());
    const QByteArray pagePart = m.bytes(u"pagePart"), pageBefore = m.bytes(u"pageBefore"),
                     pageAfter = m.bytes(u"pageAfter"), linkPrefixEnd = m.bytes(u"linkPrefixEnd"),
                     episodeStart = m.bytes(u"episodeStart"), linkEnd = m.bytes(u"linkEnd"),
                     titleStart = m.bytes(u"titleStart"), titleEnd = m.bytes(u"titleEnd"),
                     flashIdEnd = m.bytes(u"flashIdEnd");
    // The base address is part of the searched text, so it must match the pages byte for byte,
    // including its final slash.
    const QByteArray flashStart = m.bytes(u"flashStart") + settings.base(SiteId::Site56) + m.bytes(u"flashIdStart");

    Run run(host);
    // With the default markers, page 2 of "album-aid-7.html" is "album-p-2_aid-7.html".
    const auto pageAddress = [&](const QByteArray &typed, int n) {
        return replaceEvery(typed, pagePart, pageBefore + QByteArray::number(n) + pageAfter);
    };
    // linkPrefix is put before every link of the page. It is the page address up to the first
    // "album", so "s/album-p-2_aid-7.html" gives "s/".
    const auto episodesOf = [&](const QByteArray &pageText, const QByteArray &linkPrefix) {
        return episodePasses(pageText, episodeStart, [&](QByteArrayView &page) {
            // The view moves only past episodeStart. The link and the title are both cut from that
            // same place, and the copies made by toByteArray let the episodes outlive the view.
            page = textFrom(page, episodeStart, episodeStart.size());
            return Episode{linkPrefix + textUpTo(page, linkEnd).toByteArray(),
                           textUpTo(textFrom(page, titleStart, titleStart.size()), titleEnd).toByteArray()};
        });
    };
    return runPagedSite(run, listClient, {ClearLists::AfterSettling, kCharset, AddressShown::AfterFetch}, pageAddress,
                        [&](const QByteArray &address, const QByteArray &page) {
                            // The argument is evaluated first, so the page's whole episode list
                            // exists before the first episode is fetched.
                            collectEpisodes(run, episodeClient, episodesOf(page, textUpTo(address, linkPrefixEnd)),
                                            kCharset, kFailureLine, [&](const Episode &e, const QByteArray &body) {
                                                // The "n_" was cut away as the end of the flash
                                                // marker and is put back here: an id "v_abc" of
                                                // title "T" gives "T$n_v_abc". The literal does not
                                                // follow flashIdStart, so the two have to be changed
                                                // together.
                                                return e.title + "$n_"
                                                    + textUpTo(textFrom(body, flashStart, flashStart.size()),
                                                               flashIdEnd);
                                            });
                        });
}

}  // namespace flvpicker
