#pragma once
// What an analyzer needs from the window: its boxes by role, beside what every
// collector's host gives (collect::Host). The window implements Host by carrying every
// call over to its own thread; tests implement it with plain lists. Pages come through
// webreq::Fetcher, never through the host.

#include "collect/host.h"

#include <QByteArray>
#include <QString>

namespace flvpicker {

// Thrown by a Host whose window has gone away; it ends the run quietly. A run stops
// this way, at whichever call to the host comes first, rather than by asking
// stopRequested() before each step: the analyzers and their shared steps call the host
// from deep inside their loops, and the throw is what keeps anything from being written
// after the window went.
struct WindowGone {};

class Host : public collect::Host {
public:
    // Box texts travel as code page 936 bytes, as the analyzers cut them.
    virtual QByteArray readAddress() = 0;    // the address box (Edit1)
    virtual QByteArray readPageCount() = 0;  // the page-count box (Edit3)
    virtual void writeAddress(const QByteArray &text) = 0;
    virtual void writePageCount(const QByteArray &text) = 0;
    virtual void clearTitles() = 0;        // the title list (Memo1)
    virtual void clearEpisodeLines() = 0;  // the episode-line list (Memo2)
    virtual void appendTitle(const QByteArray &line) = 0;
    virtual void appendEpisodeLine(const QByteArray &line) = 0;
    // A modal box with an OK button, owned by the window.
    virtual void message(const QString &text, const QString &caption) = 0;
};

}  // namespace flvpicker
