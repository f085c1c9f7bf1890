// 新浪网: album pages in code page 936; the episode lines come from the pages alone.
#include "flvpicker/analyzer_common.h"

namespace flvpicker {

namespace detail {
const settingsfile::MarkerSet &SinaMarkers()
{
    // In the order the steps use them.
    static const settingsfile::MarkerSet set(
        QStringLiteral("flvpicker"), QStringLiteral("sina"),
        {
            // The typed address's part that becomes pageBefore, the page number, pageAfter.
            TextMarker(u"pagePart", ".html"),
            TextMarker(u"pageBefore", "/"),
            TextMarker(u"pageAfter", "/1.html"),
            TextMarker(u"episodeStart", "name=\"ckvalue\" value=\""),
            TextMarker(u"valueEnd", "\">"),
            TextMarker(u"valueHyphen", "-"),
            TextMarker(u"valueUid", "&uid="),
            TextMarker(u"titleStart", "target=\"_blank\" title=\""),
            TextMarker(u"titleEnd", "\">"),
        });
    return set;
}
}  // namespace detail

namespace {
const Charset kCharset = siteOf(SiteId::Sina).charset;
}  // namespace

RunResult AnalyzeSina(Host &host, webreq::Fetcher &listClient, webreq::Fetcher &, const SiteSettings &)
{
    using namespace detail;
    const SiteMarkers m(SinaMarkers());
    const QByteArray pagePart = m.bytes(u"pagePart"), pageBefore = m.bytes(u"pageBefore"),
                     pageAfter = m.bytes(u"pageAfter"), episodeStart = m.bytes(u"episodeStart"),
                     valueEnd = m.bytes(u"valueEnd"), valueHyphen = m.bytes(u"valueHyphen"),
                     valueUid = m.bytes(u"valueUid"), titleStart = m.bytes(u"titleStart"),
                     titleEnd = m.bytes(u"titleEnd");
    Run run(host);
    const auto pageAddress = [&](const QByteArray &typed, int n) {
        return ReplaceEvery(typed, pagePart, pageBefore + QByteArray::number(n) + pageAfter);
    };
    return RunPagedSite(run, listClient, {ClearLists::AfterSettling, kCharset, AddressShown::AfterFetch}, pageAddress,
                        [&](const QByteArray &, const QByteArray &pageText) {
                            // Walked as a view, so that no step copies the rest of the text.
                            QByteArrayView page = pageText;
                            do {
                                page = TextFrom(page, episodeStart, episodeStart.size());
                                const QByteArray value
                                    = ReplaceEvery(TextUpTo(page, valueEnd).toByteArray(), valueHyphen, valueUid);
                                const QByteArray title
                                    = TextUpTo(TextFrom(page, titleStart, titleStart.size()), titleEnd).toByteArray();
                                run.title(title);
                                run.episodeLine(title + '$' + value);
                            } while (Occurs(episodeStart, page));
                        });
}

}  // namespace flvpicker
