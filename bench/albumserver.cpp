#include "albumserver.h"

#include <httplib.h>

#include <set>
#include <stdexcept>

namespace bench {

AlbumServer::AlbumServer() : m_server(std::make_unique<httplib::Server>())
{
    m_server->set_keep_alive_max_count(1000000);
    m_server->set_keep_alive_timeout(120);
    // Answers leave at once instead of waiting for the client's delayed ACK, as a
    // production server's would: with Nagle on, the body of every answer on a
    // kept-alive connection waits about 40 ms behind its headers, and the floor
    // would measure that stall.
    m_server->set_tcp_nodelay(true);
    m_server->Get(".*", [this](const httplib::Request &req, httplib::Response &res) {
        const QByteArray target = QByteArray::fromStdString(req.target);
        Page page;
        bool found = false;
        {
            std::lock_guard lock(m_mutex);
            m_seen.append({target, req.remote_port});
            auto it = m_pages.constFind(target);
            if (it != m_pages.constEnd()) {
                page = *it;
                found = true;
            } else if (m_lookup) {
                if (std::optional<Page> p = m_lookup(target)) {
                    page = std::move(*p);
                    found = true;
                }
            }
        }
        if (!found) {
            res.status = 404;
            res.set_content("<html><body>not here</body></html>", "text/html");
            return;
        }
        res.status = page.status;
        res.set_content(page.body.constData(), size_t(page.body.size()), page.contentType.toStdString());
    });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("album server: no port");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Bound already: early connections wait in the backlog until the loop accepts them.
}

AlbumServer::~AlbumServer()
{
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

QByteArray AlbumServer::base() const
{
    return "http://127.0.0.1:" + QByteArray::number(m_port) + "/";
}

void AlbumServer::add(const QByteArray &target, Page page)
{
    std::lock_guard lock(m_mutex);
    m_pages.insert(target, std::move(page));
}

void AlbumServer::addAddress(const QByteArray &address, Page page)
{
    const QByteArray b = base();
    if (!address.startsWith(b))
        throw std::runtime_error("album server: address outside the server: " + address.toStdString());
    add(address.mid(b.size() - 1), std::move(page));
}

void AlbumServer::setLookup(std::function<std::optional<Page>(const QByteArray &)> lookup)
{
    std::lock_guard lock(m_mutex);
    m_lookup = std::move(lookup);
}

QList<AlbumServer::Seen> AlbumServer::seen() const
{
    std::lock_guard lock(m_mutex);
    return m_seen;
}

QList<QByteArray> AlbumServer::seenAddresses() const
{
    const QByteArray b = base().chopped(1);
    QList<QByteArray> out;
    for (const Seen &s : seen())
        out.append(b + s.target);
    return out;
}

void AlbumServer::clearSeen()
{
    std::lock_guard lock(m_mutex);
    m_seen.clear();
}

int AlbumServer::connections(const std::function<bool(const QByteArray &)> &which) const
{
    std::set<int> ports;
    for (const Seen &s : seen())
        if (!which || which(s.target))
            ports.insert(s.clientPort);
    return int(ports.size());
}

}  // namespace bench
