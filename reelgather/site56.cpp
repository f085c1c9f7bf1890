// 56 album: listing pages "album-p-<n>_aid", then one episode page per episode, read
// relative to the album's directory, for its flash address.

#include "reelgather/textcut.h"
#include "reelgather/twopass.h"

namespace reel {

namespace {

// The album's directory, and the listing pass.
const QString kDirectoryEnd = QStringLiteral("/album-aid-");
const QString kPageName = QStringLiteral("album-aid");
const QString kPageMarkerStart = QStringLiteral("album-p-");
const QString kPageMarkerEnd = QStringLiteral("_aid");

// Listing lines.
const QString kListLine = QStringLiteral("<p class=\"videoTitle\">");
const QString kListDelete = QStringLiteral("<p class=\"videoTitle\"><a href=\"");
const QString kListToDollar = QStringLiteral("\" title=\"");

// Episode pages.
const QString kFlashLine = QStringLiteral("<span>flash地址：</span>");
const QString kFlashDelete = QStringLiteral(
    "<p><span>flash地址：</span><input id=\"flashurl\" class=\"input\" type=\"text\" "
    "onclick=\"this.select();CopyInBoard(this.value);\" value=\"");
const QString kFlashToBreak = QStringLiteral(
    ".swf\"> <input class=\"btn_new\" type=\"button\" value=\"复制\" "
    "onclick=\"document.getElementById('flashurl').click();\" /></p>");

QString pageMarker(qint64 n)
{
    return kPageMarkerStart + QString::number(n) + kPageMarkerEnd;
}

}  // namespace

TwoPassResult collect56(const QString &address, const QString &base56, webreq::Fetcher &fetcher,
                        CollectorHost &host)
{
    const qsizetype dirEnd = address.indexOf(kDirectoryEnd);
    const QString directory = dirEnd < 0 ? QString() : address.left(dirEnd + 1);

    TwoPassSite site;
    site.charset = QStringLiteral("GB2312");
    site.pageAddress = [&](qint64 n) {
        QString page = address;
        return page.replace(kPageName, pageMarker(n));
    };
    site.pageMarker = pageMarker;
    site.episode = [&](const QString &listLine) -> std::optional<ListedEpisode> {
        if (!listLine.contains(kListLine))
            return std::nullopt;
        const std::optional<AddressAndTitle> episode = cutListingLine(listLine, kListDelete, kListToDollar, true);
        if (!episode)
            return std::nullopt;
        return ListedEpisode{episode->title, episode->address, directory + episode->address};
    };
    site.realAddress = [&](const QString &pageLine) -> std::optional<QString> {
        if (!pageLine.contains(kFlashLine))
            return std::nullopt;
        QString flash = removeAll(cutRealAddress(pageLine, kFlashDelete, kFlashToBreak), base56);
        flash.remove(QLatin1Char(' '));
        return flash;
    };
    return collectTwoPass(site, fetcher, host);
}

}  // namespace reel
