#pragma once
// The starts of every request the engines of this process make, as the engines count
// them: for checks of the [network] pause and of the order requests go out in, which a
// server's own clock would blur by however late the scheduler runs its threads.

#include "webreq/engine.h"

#include <QList>
#include <QString>

#include <chrono>
#include <mutex>

namespace testsupport {

struct RequestStart {
    QString address;
    std::chrono::steady_clock::time_point started;
};

class StartLog {
public:
    StartLog()
    {
        webreq::setStartObserver([this](const QString &address, std::chrono::steady_clock::time_point started) {
            const std::lock_guard lock(m_mutex);
            m_starts.append({address, started});
        });
    }
    ~StartLog() { webreq::setStartObserver({}); }
    StartLog(const StartLog &) = delete;
    StartLog &operator=(const StartLog &) = delete;

    QList<RequestStart> starts() const
    {
        const std::lock_guard lock(m_mutex);
        return m_starts;
    }
    // The addresses in the order they went out.
    QStringList addresses() const
    {
        QStringList out;
        for (const RequestStart &s : starts())
            out << s.address;
        return out;
    }
    void clear()
    {
        const std::lock_guard lock(m_mutex);
        m_starts.clear();
    }

private:
    mutable std::mutex m_mutex;
    QList<RequestStart> m_starts;
};

}  // namespace testsupport
