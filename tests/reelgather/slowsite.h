#pragma once
// A loopback site whose episode pages take their time: each request for a target
// marked slow is answered only after a delay, as a busy video site answers. Between
// the listing and the last episode a run then spends most of its time in fetches.

#include <httplib.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace reeltest {

class SlowSite {
public:
    SlowSite()
    {
        m_server.set_keep_alive_max_count(100000);
        m_server.set_tcp_nodelay(true);
        m_server.Get(".*", [this](const httplib::Request &req, httplib::Response &res) {
            const QByteArray target = QByteArray::fromStdString(req.target);
            Page page;
            bool found = false;
            {
                std::lock_guard lock(m_mutex);
                m_targets.append(target);
                if (auto it = m_pages.constFind(target); it != m_pages.constEnd()) {
                    page = *it;
                    found = true;
                }
            }
            if (page.slow)
                std::this_thread::sleep_for(m_delay);
            res.status = found ? 200 : 404;
            res.set_content(page.body.toStdString(), "text/html");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            throw std::runtime_error("slow site: no port");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~SlowSite()
    {
        m_server.stop();
        m_thread.join();
    }
    SlowSite(const SlowSite &) = delete;
    SlowSite &operator=(const SlowSite &) = delete;

    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    void serve(const QByteArray &target, const QByteArray &body, bool slow)
    {
        std::lock_guard lock(m_mutex);
        m_pages.insert(target, {body, slow});
    }
    void setDelay(std::chrono::milliseconds delay) { m_delay = delay; }
    QList<QByteArray> targets() const
    {
        std::lock_guard lock(m_mutex);
        return m_targets;
    }
    void clearTargets()
    {
        std::lock_guard lock(m_mutex);
        m_targets.clear();
    }

private:
    struct Page {
        QByteArray body;
        bool slow = false;
    };
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::chrono::milliseconds m_delay{300};
    mutable std::mutex m_mutex;
    QMap<QByteArray, Page> m_pages;
    QList<QByteArray> m_targets;
};

}  // namespace reeltest
