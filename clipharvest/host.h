#pragma once
// What the per-line generators (５６专辑 "生成", 优酷 "生成" and "快速生成") tell whoever
// runs them as they go: the window moves its bar and appends each line to its box,
// episodelines counts and writes the line. The list collectors give their lines all
// at once: the table of sites hands them a host too, which they tell nothing. No
// collector asks stopRequested(): a window that closes makes its fetcher give up
// instead, so that the run still ends the way its outcome says.

#include "collect/host.h"

#include <QString>

namespace clipharvest {

class Host : public collect::Host {
public:
    // Comes first, once, when there is at least one entry to work through.
    virtual void started(int total) { static_cast<void>(total); }
    // After each entry, with the count done so far and the line it made (CR LF
    // included).
    virtual void lineDone(int done, const QString &line)
    {
        static_cast<void>(done);
        static_cast<void>(line);
    }
};

}  // namespace clipharvest
