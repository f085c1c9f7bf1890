#pragma once
// The generated album on 127.0.0.1: answers each target (path and query exactly as
// requested) with its page, everything else with 404, keeps every connection alive
// for the whole run and records which connection (client port) carried each request.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace httplib {
class Server;
}

namespace bench {

struct Page {
    int status = 200;
    QByteArray contentType = "text/html";
    QByteArray body;
};

class AlbumServer {
public:
    AlbumServer();
    ~AlbumServer();
    AlbumServer(const AlbumServer &) = delete;
    AlbumServer &operator=(const AlbumServer &) = delete;

    int port() const { return m_port; }
    QByteArray base() const;  // "http://127.0.0.1:<port>/"

    // target starts with "/".
    void add(const QByteArray &target, Page page);
    // An absolute address below base().
    void addAddress(const QByteArray &address, Page page);
    // Asked, under the server's lock, for a target that has no page of its own.
    void setLookup(std::function<std::optional<Page>(const QByteArray &target)> lookup);

    struct Seen {
        QByteArray target;
        int clientPort = 0;
    };
    QList<Seen> seen() const;
    QList<QByteArray> seenAddresses() const;  // base() + target, in order
    void clearSeen();
    // Distinct connections among the requests, or among those that `which` picks.
    int connections(const std::function<bool(const QByteArray &target)> &which = {}) const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    QHash<QByteArray, Page> m_pages;
    std::function<std::optional<Page>(const QByteArray &)> m_lookup;
    QList<Seen> m_seen;
};

}  // namespace bench
