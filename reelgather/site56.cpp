// 56 album: listing pages "album-p-<n>_aid", then one episode page per episode, read
// relative to the album's directory, for its flash address.

#include "collectors.h"
#include "textcut.h"

namespace reel {

namespace {

const QString kCharset = QStringLiteral("GB2312");

// The album's directory, and the listing pass.
const QString kDirectoryEnd = QStringLiteral("/album-aid-");
const QString kPageName = QStringLiteral("album-aid");
const QString kPageMarkerStart = QStringLiteral("album-p-");
const QString kPageMarkerEnd = QStringLiteral("_aid");

// Listing lines.
const QString kListLine = QStringLiteral("<p class=\"videoTitle\">");
const QString kListDelete = QStringLiteral("<p class=\"videoTitle\"><a href=\"");
const QString kListToDollar = QStringLiteral("\" title=\"");
const QString kListCut = QStringLiteral("\">");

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

void collect56(const QString &address, const QString &base56, CollectorHost &host, const PageFetcher &fetch)
{
    const qsizetype dirEnd = address.indexOf(kDirectoryEnd);
    const QString directory = dirEnd < 0 ? QString() : address.left(dirEnd + 1);

    const QString collected = collectPages(
        [&](qint64 n) {
            QString page = address;
            return page.replace(kPageName, pageMarker(n));
        },
        pageMarker, kCharset, fetch, host);

    const QStringList lines = splitLines(collected);
    for (qsizetype i = 1; i < lines.size() && !host.stopRequested(); ++i) {
        QString line = lines.at(i);
        if (!line.contains(kListLine))
            continue;
        line.remove(kListDelete);
        line.replace(kListToDollar, QStringLiteral("$"));
        line.remove(QLatin1Char(' '));
        std::optional<QString> cut = cutBefore(line, kListCut);
        if (!cut)
            continue;
        cut->remove(QLatin1Char('\t'));
        const std::optional<AddressAndTitle> episode = splitAtDollar(*cut);
        if (!episode)
            continue;

        host.appendEpisode(episode->title + QStringLiteral("$") + episode->address + kCrLf);
        host.yield();
        if (host.stopRequested())
            return;

        const QStringList page = splitLines(fetch(directory + episode->address, kCharset));
        for (qsizetype j = 1; j < page.size(); ++j) {
            QString flash = page.at(j);
            if (!flash.contains(kFlashLine))
                continue;
            flash.remove(kFlashDelete);
            flash.replace(kFlashToBreak, kCrLf);
            flash = removeAll(flash, base56);
            flash.remove(QLatin1Char(' '));
            host.appendReal(episode->title + QStringLiteral("$") + flash);
        }
    }
}

}  // namespace reel
