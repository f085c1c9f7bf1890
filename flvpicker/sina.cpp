// 新浪网: album pages in code page 936; the episode lines come from the pages alone.
#include "flvpicker/analyzer_common.h"

namespace flvpicker {

namespace detail {
const settingsfile::MarkerSet &sinaMarkers()
{
    // In the order the steps use them.
    static const settingsfile::MarkerSet set(
        QStringLiteral("flvpicker"), QStringLiteral("sina"),
        {
            // The typed address's part that becomes pageBefore, the page number, pageAfter.
            textMarker(u"pagePart", ".html"),
            textMarker(u"pageBefore", "/"),
            textMarker(u"pageAfter", "/1.html"),
            textMarker(u"episodeStart", "name=\"ckvalue\" value=\""),
            textMarker(u"valueEnd", "\">"),
            textMarker(u"valueHyphen", "-"),
            textMarker(u"valueUid", "&uid="),
            textMarker(u"titleStart", "target=\"_blank\" title=\""),
            textMarker(u"titleEnd", "\">"),
        });
    return set;
}
}  // namespace detail

namespace {
const Charset kCharset = siteOf(SiteId::Sina).charset;
}  // namespace

RunResult analyzeSina(webreq::Fetcher &listClient, webreq::Fetcher &, const SiteSettings &, Host &host)
{
    using namespace detail;
    const SiteMarkers m(sinaMarkers());
    const QByteArray pagePart = m.bytes(u"pagePart"), pageBefore = m.bytes(u"pageBefore"),
                     pageAfter = m.bytes(u"pageAfter"), episodeStart = m.bytes(u"episodeStart"),
                     valueEnd = m.bytes(u"valueEnd"), valueHyphen = m.bytes(u"valueHyphen"),
                     valueUid = m.bytes(u"valueUid"), titleStart = m.bytes(u"titleStart"),
                     titleEnd = m.bytes(u"titleEnd");
    Run run(host);
    const auto pageAddress = [&](const QByteArray &typed, int n) {
        return replaceEvery(typed, pagePart, pageBefore + QByteArray::number(n) + pageAfter);
    };
    return runPagedSite(run, listClient, {ClearLists::AfterSettling, kCharset, AddressShown::AfterFetch}, pageAddress,
                        [&](const QByteArray &, const QByteArray &pageText) {
                            // Walked as a view, so that no step copies the rest of the text.
                            QByteArrayView page = pageText;
                            do {
                                page = textFrom(page, episodeStart, episodeStart.size());
                                const QByteArray value
                                    = replaceEvery(textUpTo(page, valueEnd).toByteArray(), valueHyphen, valueUid);
                                const QByteArray title
                                    = textUpTo(textFrom(page, titleStart, titleStart.size()), titleEnd).toByteArray();
                                run.title(title);
                                run.episodeLine(title + '$' + value);
                            } while (occurs(episodeStart, page));
                        });
}

}  // namespace flvpicker
