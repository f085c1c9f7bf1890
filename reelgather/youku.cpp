// Youku play list: listing pages ordered by "_orderby_9_", then one episode page per
// episode for its video identifier.

#include "collectors.h"
#include "textcut.h"

namespace reel {

namespace {

const QString kCharset = QStringLiteral("utf-8");

// Listing pass.
const QString kPageFile = QStringLiteral(".html");
const QString kPageMarker = QStringLiteral("_orderby_9_page_");

// Listing lines.
const QString kListLine = QStringLiteral("<h3><a rel=");
const QString kListDelete = QStringLiteral("<h3><a rel=\"priv\" href=\"");
const QString kListToDollar = QStringLiteral("\" target=\"_blank\" title=\"");
const QString kListCut = QStringLiteral("\">");

// Episode pages.
const QString kVideoLine = QStringLiteral("var videoId=");
const QString kVideoDelete = QStringLiteral("var videoId=\"");
const QString kVideoToBreak = QStringLiteral("\";");

}  // namespace

void collectYouku(const QString &address, CollectorHost &host, const PageFetcher &fetch)
{
    const QString collected = collectPages(
        [&](qint64 n) {
            QString page = address;
            return page.replace(kPageFile, kPageMarker + QString::number(n) + kPageFile);
        },
        [](qint64 n) { return kPageMarker + QString::number(n); }, kCharset, fetch, host);

    const QStringList lines = splitLines(collected);
    for (qsizetype i = 1; i < lines.size() && !host.stopRequested(); ++i) {
        QString line = lines.at(i);
        if (!line.contains(kListLine))
            continue;
        line.remove(kListDelete);
        line.replace(kListToDollar, QStringLiteral("$"));
        line.remove(QLatin1Char(' '));
        const std::optional<QString> cut = cutBefore(line, kListCut);
        if (!cut)
            continue;
        const std::optional<AddressAndTitle> episode = splitAtDollar(*cut);
        if (!episode)
            continue;

        host.appendEpisode(episode->title + QStringLiteral("$") + episode->address + kCrLf);
        host.yield();
        if (host.stopRequested())
            return;

        const QStringList page = splitLines(fetch(episode->address, kCharset));
        for (qsizetype j = 1; j < page.size(); ++j) {
            QString video = page.at(j);
            if (!video.contains(kVideoLine))
                continue;
            video.remove(kVideoDelete);
            video.replace(kVideoToBreak, kCrLf);
            host.appendReal(episode->title + QStringLiteral("$") + video);
        }
    }
}

}  // namespace reel
