#pragma once
// The three "采集" commands as plain functions. They read the address the window
// hands them, fetch through a page fetcher and write through a host: the window
// (or a test) decides what appending, yielding and stopping mean.

#include "fetch.h"

#include <QString>

#include <functional>

namespace reel {

// What a collector does to the window while it runs.
class CollectorHost {
public:
    virtual ~CollectorHost() = default;
    // Adds text to the end of the episode box (Text2, Text5).
    virtual void appendEpisode(const QString &text) = 0;
    // Adds text to the end of the real-address box (Text3, Text6).
    virtual void appendReal(const QString &text) = 0;
    // Lets the window repaint and handle pending input, once per episode.
    virtual void yield() = 0;
    // True once the run must end: the window is closing or gone. Checked before
    // every step, so nothing is written after it turns true.
    virtual bool stopRequested() const = 0;
};

// url and character-set name in, page text (or the empty text) out.
using PageFetcher = std::function<QString(const QString &url, const QString &lng)>;

// Youku play list (Command1): address is Text1.
void collectYouku(const QString &address, CollectorHost &host, const PageFetcher &fetch = getHTTPPage);

// 56 album (Command2): address is Text4; base56 is the 56 base address, deleted from
// every flash address.
void collect56(const QString &address, const QString &base56, CollectorHost &host,
               const PageFetcher &fetch = getHTTPPage);

// Tudou play list through its feed (Command3): address is Text7; the result is the
// whole of Text8. An empty address fetches nothing and gives the empty text.
QString collectTudou(const QString &address, const PageFetcher &fetch = getHTTPPage);

// The listing pass of the two-pass collectors: pages 1, 2, 3... fetched in turn and
// joined, for as long as all text fetched so far names the next page.
QString collectPages(const std::function<QString(qint64 page)> &pageAddress,
                     const std::function<QString(qint64 page)> &pageMarker, const QString &lng,
                     const PageFetcher &fetch, const CollectorHost &host);

}  // namespace reel
