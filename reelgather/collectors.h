#pragma once
// The three "采集" commands as plain functions. They take the address the window
// hands them, fetch through the fetcher they are given and write through a host: the
// window (or a test, or the command-line collector) decides what appending, yielding
// and stopping mean, and which fetcher makes the requests.

#include "reelgather/fetch.h"
#include "collect/outcome.h"

#include <QString>
#include <QStringList>

namespace reelgather {

// What a two-pass collector does to its caller while it runs.
class CollectorHost {
public:
    virtual ~CollectorHost() = default;
    // Adds one episode line (title "$" episode page address, CR LF) to the episode list.
    virtual void appendEpisodeLine(const QString &line) = 0;
    // Adds what one episode page gave: title "$" and its real addresses, each ending in
    // the CR LF the page's own text supplied.
    virtual void appendRealAddress(const QString &text) = 0;
    // Lets the window repaint and handle pending input, once per episode.
    virtual void yield() = 0;
    // True once the run must end: the window is closing or gone. Checked before
    // every step, so nothing is written after it turns true.
    virtual bool stopRequested() const = 0;
};

// What a run came to. The collectors show no message in success or failure, so
// messages stays empty; failedFetches says, for other callers, which pages read as
// the empty text and why.
struct RunReport {
    collect::Outcome outcome = collect::Outcome::Done;
    collect::Messages messages;
    QStringList failedFetches;
};

// The two-pass collectors' lines, as they were handed to the host.
struct TwoPassResult : RunReport {
    QString episodeLines;
    QString realAddresses;
};

// Youku play list: address is the play list's page address.
TwoPassResult collectYouku(const QString &address, webreq::Fetcher &fetcher, CollectorHost &host);

// 56 album: address is the album's page address; base56 is the 56 base address,
// deleted from every flash address.
TwoPassResult collect56(const QString &address, const QString &base56, webreq::Fetcher &fetcher, CollectorHost &host);

// Tudou play list through its feed: one line a item (title "$" identifier). An empty
// address fetches nothing.
struct TudouResult : RunReport {
    QString itemLines;
};
TudouResult collectTudou(const QString &address, webreq::Fetcher &fetcher);

}  // namespace reelgather
