#pragma once
// Sina album collector ("新浪博客", "正序" and "反序"): the album page states the video
// count; every listing page of 16 videos gives one identifier line and one episode
// line per video.

#include "clipharvest/collected.h"
#include "settingsfile/markers.h"
#include "webreq/fetcher.h"

#include <QString>

namespace clipharvest::sina {

// The collector's table ([markers.sina]), read once at the start of each run; the
// helpers below read it as they are called.
const settingsfile::MarkerSet &markers();

// Album identifier of a typed address; empty when it holds no "/a/".
QString albumId(const QString &address);
// Number of listing pages for a video count (16 a page, at least one).
qint64 pageCount(qint64 videos);
QString listingAddress(const QString &base, const QString &id, qint64 page);

// One listing entry (the text before an entry end marker) as identifier and title.
struct Entry {
    QString id;
    QString title;
};
Entry readEntry(const QString &entry);

using Result = PairedLines;
// base is the Sina base address, ending in "/". The album page is read with fetchCodePage936,
// the listing pages as the transfer control reads them.
Result collect(webreq::Fetcher &fetcher, const QString &albumAddress, bool reverse, const QString &base);

}  // namespace clipharvest::sina
