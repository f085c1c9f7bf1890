#pragma once
// The analyzer's view of the window, used on the worker thread: the one place where
// the core's roles meet the window's boxes. Every call is carried out on the window's
// thread, in the order the worker makes them. A read and a message box wait for the
// window; a write or an append is handed over and the worker goes on fetching, so that
// a paint of the window never holds the next request. What is handed over waits in one
// queue that a single call on the window's thread empties: the lines of a fast run
// cross together, not one event each. A read made after an append comes after it on
// the window's thread, so it sees the line. Once the window is gone,
// every call throws WindowGone instead, so the run ends without touching it.

#include "flvpicker/host.h"
#include "flvpicker/tform1.h"

#include <functional>
#include <memory>

namespace flvpicker {

class WindowHost final : public Host {
public:
    explicit WindowHost(std::shared_ptr<RunLink> link);

    QByteArray readAddress() override;
    QByteArray readPageCount() override;
    void writeAddress(const QByteArray &text) override;
    void writePageCount(const QByteArray &text) override;
    void clearTitles() override;
    void clearEpisodeLines() override;
    void appendTitle(const QByteArray &line) override;
    void appendEpisodeLine(const QByteArray &line) override;
    void message(const QString &text, const QString &caption) override;

    // The worker's last call: the Analyze button back to Ready.
    void giveBackAnalyze();

private:
    // Carries the action out on the window's thread and waits for it.
    void onWindow(const std::function<void(TForm1 &)> &action);
    // Hands the action and its text to the window's thread and returns at once. Every
    // hand-over is a box and a text, so a plain function and the text's bytes are all
    // that cross: nothing is allocated for an appended line but its queue slot.
    using Handed = void (*)(TForm1 &form, const QByteArray &text);
    void toWindow(Handed action, const QByteArray &text = {});
    struct HandOver;
    // Throws WindowGone once the window is closed, and the fault of a call handed over
    // before, so that the run ends at the next call after it.
    void checkLink() const;

    std::shared_ptr<RunLink> m_link;
    std::shared_ptr<HandOver> m_handOver;
};

}  // namespace flvpicker
