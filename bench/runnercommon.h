#pragma once
// Shared by the window runners: each is a child process that starts a program's
// window as its main() does, then runs one measured scenario and prints "KEY value"
// lines for the driver.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <cstdio>

namespace benchrun {

inline void say(const QByteArray &key, const QByteArray &value)
{
    std::printf("%s %s\n", key.constData(), value.constData());
    std::fflush(stdout);
}
inline void say(const QByteArray &key, double value) { say(key, QByteArray::number(value, 'g', 9)); }

// Shows the window and returns once it is exposed, as a user would first see it.
inline bool showAndWait(QWidget &w)
{
    w.show();
    return QTest::qWaitForWindowExposed(&w, 10000);
}

// Runs the event loop until `done` is true or `seconds` have passed.
template <typename Done>
bool waitUntil(Done done, int seconds)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > seconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

inline long maxRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace benchrun
