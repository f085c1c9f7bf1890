#pragma once
// What a collector gives back. The collectors themselves, one file each, are listed in
// sites.h; they fetch through the fetcher they are given and write through a host.

#include "reelgather/fetch.h"
#include "reelgather/host.h"
#include "collect/outcome.h"

#include <QString>
#include <QStringList>

namespace reelgather {

// What a run came to. The collectors show no message in success or failure, so
// messages stays empty; failedFetches says, for other callers, which pages read as
// the empty text and why.
struct RunReport {
    collect::Outcome outcome = collect::Outcome::Done;
    collect::Messages messages;
    QStringList failedFetches;
};

// The lines a collector left for its tab's two boxes. A two-pass collector hands the
// same lines to its host as it goes.
struct Collected : RunReport {
    QString episodeLines;
    QString realAddresses;
};

// Tudou play list through its feed: one line a item (title "$" identifier).
struct TudouResult : RunReport {
    QString itemLines;
};

}  // namespace reelgather
