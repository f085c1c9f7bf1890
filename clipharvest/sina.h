#pragma once
// Sina album collector ("新浪博客", Command6 "正序", Command7 "反序"): the album page
// states the video count; every listing page of 16 videos gives one identifier line
// and one episode line per video.

#include <QString>

namespace sina {

struct Input {
    QString address;       // Text8
    QString text10;        // identifiers so far (for the hand-off)
    bool reverse = false;  // Command7
    QString base;          // Sina base address, ending in "/"
};

// The lines a run adds and where they go; lines to go in front are already in the
// order they end up in (last video first).
struct Result {
    bool changed = false;  // false: no box is touched (message explains)
    QString lines9;        // for Text9
    QString lines10;       // for Text10
    bool inFront = false;
    QString text12;        // the new Text10 without its last character
    QString message;
};

// Album identifier of a typed address; empty when it holds no "/a/".
QString albumId(const QString &address);
// Number of listing pages for a video count (16 a page, at least one).
int pageCount(int videos);
QString listingAddress(const QString &base, const QString &id, int page);

// One listing entry (the text before an entry end marker) as identifier and title.
struct Entry {
    QString id;
    QString title;
};
Entry readEntry(const QString &entry);

Result collect(const Input &in);

}  // namespace sina
