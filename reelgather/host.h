#pragma once
// What a collector does to whoever runs it: the window (or a test, or the command-line
// collector) decides what appending, yielding and stopping mean. Stopping and yielding
// come from collect::Host; the two boxes a two-pass collector writes are reelgather's
// own.

#include "collect/host.h"

#include <QString>

namespace reelgather {

class Host : public collect::Host {
public:
    // Adds one episode line (title "$" episode page address, CR LF) to the episode list.
    virtual void appendEpisodeLine(const QString &line) = 0;
    // Adds what one episode page gave: title "$" and its real addresses, each ending in
    // the CR LF the page's own text supplied.
    virtual void appendRealAddress(const QString &text) = 0;
};

}  // namespace reelgather
