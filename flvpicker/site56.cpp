// 56网: album pages in code page 936, then every episode's page for its flash id.
#include "flvpicker/analyzer_common.h"

namespace flvpicker {

namespace detail {
const settingsfile::MarkerSet &Site56Markers()
{
    // In the order the steps use them.
    static const settingsfile::MarkerSet set(
        QStringLiteral("flvpicker"), QStringLiteral("site56"),
        {
            // The typed address's part that becomes pageBefore, the page number, pageAfter.
            TextMarker(u"pagePart", "album-aid"),
            TextMarker(u"pageBefore", "album-p-"),
            TextMarker(u"pageAfter", "_aid"),
            TextMarker(u"linkPrefixEnd", "album"),
            TextMarker(u"episodeStart", "<p class=\"videoImg\"><a href=\""),
            TextMarker(u"linkEnd", "\">"),
            TextMarker(u"titleStart", "title=\""),
            TextMarker(u"titleEnd", "\">"),
            // The flash marker is flashStart, the 56 base address, then flashIdStart.
            TextMarker(u"flashStart", "value=\""),
            TextMarker(u"flashIdStart", "n_"),
            TextMarker(u"flashIdEnd", ".swf"),
        });
    return set;
}
}  // namespace detail

namespace {
const char16_t kFailureLine[] = u"此片已经删除!";
const Charset kCharset = siteOf(SiteId::Site56).charset;
}  // namespace

RunResult Analyze56(Host &host, webreq::Fetcher &listClient, webreq::Fetcher &episodeClient,
                    const SiteSettings &settings)
{
    using namespace detail;
    const SiteMarkers m(Site56Markers());
    const QByteArray pagePart = m.bytes(u"pagePart"), pageBefore = m.bytes(u"pageBefore"),
                     pageAfter = m.bytes(u"pageAfter"), linkPrefixEnd = m.bytes(u"linkPrefixEnd"),
                     episodeStart = m.bytes(u"episodeStart"), linkEnd = m.bytes(u"linkEnd"),
                     titleStart = m.bytes(u"titleStart"), titleEnd = m.bytes(u"titleEnd"),
                     flashIdEnd = m.bytes(u"flashIdEnd");
    const QByteArray flashStart = m.bytes(u"flashStart") + settings.site56 + m.bytes(u"flashIdStart");

    Run run(host);
    const auto pageAddress = [&](const QByteArray &typed, int n) {
        return ReplaceEvery(typed, pagePart, pageBefore + QByteArray::number(n) + pageAfter);
    };
    const auto episodesOf = [&](const QByteArray &pageText, const QByteArray &linkPrefix) {
        return EpisodePasses(pageText, episodeStart, [&](QByteArrayView &page) {
            page = TextFrom(page, episodeStart, episodeStart.size());
            return Episode{linkPrefix + TextUpTo(page, linkEnd).toByteArray(),
                           TextUpTo(TextFrom(page, titleStart, titleStart.size()), titleEnd).toByteArray()};
        });
    };
    return RunPagedSite(run, listClient, {ClearLists::AfterSettling, kCharset, AddressShown::AfterFetch}, pageAddress,
                        [&](const QByteArray &address, const QByteArray &page) {
                            CollectEpisodes(run, episodeClient, episodesOf(page, TextUpTo(address, linkPrefixEnd)),
                                            kCharset, kFailureLine, [&](const Episode &e, const QByteArray &body) {
                                                return e.title + "$n_"
                                                    + TextUpTo(TextFrom(body, flashStart, flashStart.size()),
                                                               flashIdEnd);
                                            });
                        });
}

}  // namespace flvpicker
