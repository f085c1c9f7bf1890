#pragma once
// Shared by the window runners: each is a child process that starts a program's
// window as its main() does, then runs one measured scenario and prints "KEY value"
// lines for the driver.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "bench/pairtiming.h"
#include "uikit/control.h"
#include "uikit/textbox.h"

#include <sys/resource.h>
#include <time.h>

#include <cstdio>

namespace benchrun {

inline void say(const QByteArray &key, const QByteArray &value)
{
    std::printf("%s %s\n", key.constData(), value.constData());
    std::fflush(stdout);
}
inline void say(const QByteArray &key, double value)
{
    say(key, QByteArray::number(value, 'g', 9));
}

// Shows the window and returns once it is exposed, as a user would first see it.
inline bool showAndWait(QWidget &w)
{
    w.show();
    return QTest::qWaitForWindowExposed(&w, 10000);
}

// Runs the event loop until `done` is true or `seconds` have passed. It sleeps
// between events: processEvents() with a time limit never waits for one, and a loop
// of it spun the window's thread at full load while the run was in flight, which
// the profiles then showed as the program's own time. The timer only wakes the loop
// to look at the clock.
template<typename Done>
bool waitUntil(Done done, int seconds)
{
    QElapsedTimer t;
    t.start();
    QTimer wake;
    wake.start(50);
    while (!done()) {
        if (t.elapsed() > seconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

using benchtiming::threadCpuSeconds;

// Handles events until none is left, the zero-time timers that a box uses to lay
// out a long text piece by piece included. One processEvents() left part of a
// command's layout to whatever ran next: how much depended on the timing, so that
// both the command's time and its growth moved from run to run, and part of it was
// billed to the filling of the box for the next call.
inline void settle()
{
    QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance();
    for (int i = 0; i < 100000 && d && d->processEvents(QEventLoop::AllEvents); ++i) {}
    QCoreApplication::sendPostedEvents();
}

// A box shows appended text at its next paint, so at the end of a command the last
// lines may still wait for the editor. A command's time counts until the user could
// see every line: this brings them in before the clock stops.
inline void showAll()
{
    uikit::TextBox::showAllAppended();
    QCoreApplication::processEvents();
}

// What the boxes held back after the last command (a paced repaint, and the appended
// text that waits for it) comes out here, outside the timing of the next one.
inline void settleHeld()
{
    QThread::msleep(uikit::TextBox::kRepaintInterval + 5);
    settle();
}

// Binds the window's thread to one quiet processor when the driver asks for it
// (BENCH_PIN_CPU=1, set for the growth runs), and says which.
inline void pinWhenAsked()
{
    if (qEnvironmentVariableIntValue("BENCH_PIN_CPU") == 1)
        say("CPU_BOUND", double(benchtiming::pinToQuietCpu()));
}

// More pairs than the in-process figures: a window command's time also counts the
// box's layout and paint, which a neighbour's load moves more.
inline constexpr int kWindowGrowthPairs = 9;

// The half and the full size of one command timed in pairs; prints
// "TOOL_<name>_<size>" (fastest processor seconds of one call) for both sizes,
// "TOOL_<name>_GROWTH" (their ratio) and the per-pair ratios' median beside it.
inline void sayPairs(const QByteArray &name, const int sizes[2], const benchtiming::TimedCall &half,
                     const benchtiming::TimedCall &full)
{
    const benchtiming::PairedGrowth g = benchtiming::measurePairs(half, full, kWindowGrowthPairs);
    say("TOOL_" + name + "_" + QByteArray::number(sizes[0]), g.halfSeconds);
    say("TOOL_" + name + "_" + QByteArray::number(sizes[1]), g.fullSeconds);
    say("TOOL_" + name + "_GROWTH", g.growth);
    say("TOOL_" + name + "_CALLS", double(g.callsPerTiming));
    say("TOOL_" + name + "_MEDIAN_RATIO", g.medianRatio);
}

// A control of the window by its designer name, as a user finds it by its place.
template<class T = QWidget>
T *ctl(const QWidget &window, const char *name)
{
    return uikit::control<T>(&window, name);
}

inline long maxRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace benchrun
