#pragma once
// The generated album on 127.0.0.1: answers each target (path and query exactly as
// requested) with its page, everything else with 404, keeps every connection alive
// for the whole run and records which connection (client port) carried each request
// and when it came and went.
//
// A per-reply delay makes it an ordinary network rather than loopback: every request
// is answered that long after it arrived, each reply leaves in one write with Nagle
// off, one kept-alive connection serves its requests one after another, and each
// connection has a thread of its own, so several are served at once.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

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

    // How long each request waits for its reply; 0 answers at once.
    void setDelayMs(int ms) { m_delayMs = ms; }
    int delayMs() const { return m_delayMs; }

    // target starts with "/".
    void add(const QByteArray &target, Page page);
    // An absolute address below base().
    void addAddress(const QByteArray &address, Page page);
    // Asked, under the server's lock, for a target that has no page of its own.
    void setLookup(std::function<std::optional<Page>(const QByteArray &target)> lookup);

    struct Seen {
        QByteArray target;
        int clientPort = 0;
        qint64 receivedNs = 0;  // the request's head was read (steady clock)
        qint64 answeredNs = 0;  // its reply was written
    };
    QList<Seen> seen() const;
    QList<QByteArray> seenAddresses() const;  // base() + target, in order
    void clearSeen();
    // Distinct connections among the requests, or among those that `which` picks.
    int connections(const std::function<bool(const QByteArray &target)> &which = {}) const;
    // For each request that followed another on the same connection: the seconds from
    // the earlier reply's write to this request's arrival, the client's own time.
    QList<double> replyToRequestGaps() const;

private:
    void acceptLoop();
    void serve(int fd, int clientPort);
    Page answer(const QByteArray &target);

    int m_listen = -1;
    int m_port = 0;
    std::atomic<int> m_delayMs{0};
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    std::mutex m_connMutex;
    std::vector<std::thread> m_connThreads;
    std::vector<int> m_connFds;
    mutable std::mutex m_mutex;
    QHash<QByteArray, Page> m_pages;
    std::function<std::optional<Page>(const QByteArray &)> m_lookup;
    QList<Seen> m_seen;
    qint64 m_seenFromNs = 0;  // when the log was last cleared (steady clock)
};

}  // namespace bench
