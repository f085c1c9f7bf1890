#pragma once
// The 56 album collector of the tab "５６专辑": the first extraction (album list pages
// to episode lines) and the second extraction (episode pages to flash keys).

#include "clipharvest/host.h"
#include "collect/outcome.h"
#include "settingsfile/markers.h"
#include "webreq/fetcher.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace clipharvest::site56 {

// The tables of the two extractions ([markers.site56] and [markers.site56keys]), read
// once at the start of each run; the helpers below read them as they are called.
const settingsfile::MarkerSet &albumMarkers();
const settingsfile::MarkerSet &keyMarkers();

struct AlbumAddress {
    QString base;     // everything before the first "album"
    QString albumId;  // between the first and second "-aid-", without ".html"
};
std::optional<AlbumAddress> parseAlbumAddress(const QString &address);
QString listPageAddress(const AlbumAddress &album, qint64 page);
// List pages for a stated total: perPage (25) entries a page, at least one page.
qint64 pageCount(qint64 total);

struct AlbumResult {
    collect::Outcome outcome = collect::Outcome::NotStarted;  // NotStarted: leave the boxes alone
    collect::Messages messages;
    QString countCaption;  // "共抓取到…个视频"
    QString episodeLines;  // title "$" episode page address, CR LF each, in the order asked for
};
// The first extraction: pages are read with fetchCodePage936 (code page 936 pairs).
AlbumResult collectAlbum(webreq::Fetcher &fetcher, const QString &albumAddress, bool reverse);

// The second extraction works through lineEntries() of the episode lines.
// The flash-key line (with its CR LF) for one part; pages are read as the transfer
// control reads them. base56 is the 56 base address that starts every flash address.
QString flashKeyLine(webreq::Fetcher &fetcher, const QString &part, const QString &base56);

// The second extraction over all parts. host.started(total) comes first when there is
// at least one part; host.lineDone(done, line) after each part with the count done.
struct KeysResult {
    collect::Outcome outcome = collect::Outcome::Done;  // DoneWithFailures: some failure lines
    QString keyLines;  // every line made, in order (also handed to lineDone one by one)
};
KeysResult collectFlashKeys(webreq::Fetcher &fetcher, const QString &episodeLines, const QString &base56, Host &host);

}  // namespace clipharvest::site56
