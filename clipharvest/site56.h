#pragma once
// The 56 album collector of the tab "５６专辑": the first extraction (album list pages
// to episode lines) and the second extraction (episode pages to flash keys).

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace site56 {

// Fetches a page and gives its text; the empty text when it could not be fetched.
using PageFetcher = std::function<QString(const QString &address)>;

struct AlbumAddress {
    QString base;     // everything before the first "album"
    QString albumId;  // between the first and second "-aid-", without ".html"
};
std::optional<AlbumAddress> parseAlbumAddress(const QString &address);
QString listPageAddress(const AlbumAddress &album, qint64 page);
// List pages for a stated total: 25 entries a page, at least one page.
qint64 pageCount(qint64 total);

struct FirstExtraction {
    QString message;  // non-empty: the run stopped; show it and leave the boxes alone
    QString count;    // Text2
    QString lines;    // Text3
};
// Command1 (forward) and Command4 (reverse). Pages are fetched with fetch (Geturl).
FirstExtraction firstExtraction(const QString &albumAddress, bool reverse, const PageFetcher &fetch);

// The parts of Text3 that the second extraction works through: the text cut at each
// CR and each "#", without the part after the last cut.
QStringList secondExtractionParts(const QString &text3);
// The Text4 line (with its CR LF) for one part; pages are fetched with fetch (the
// transfer control). base56 is the 56 base address that starts every flash address.
QString flashKeyLine(const QString &part, const QString &base56, const PageFetcher &fetch);

}  // namespace site56
