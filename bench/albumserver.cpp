/*
 * Serves pages over HTTP/1.1 on a loopback port chosen at start-up. The acceptor thread hands each
 * new socket to a connection thread, which reads a request head, picks the page, waits out the
 * delay, writes the reply and then logs the request. Two mutexes split the shared state: m_mutex
 * covers the pages, the lookup and the log, m_connMutex the open sockets and their threads. The
 * query methods work on a sorted copy of the log, so they can be called while requests are being
 * served. To measure one run, clear the log, let the client fetch, then read it.
 */
#include "albumserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <set>
#include <stdexcept>

namespace bench {

namespace {

// Steady clock, so a change of the wall time cannot bend a difference. serve() turns such a
// reading back into a time_point of the same clock.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    // Any other status still gets a phrase: a 503 goes out as "HTTP/1.1 503 Status".
    default:
        return "Status";
    }
}

// send() may take only part of the data, so each round goes on from the count already sent. On
// false, part of the reply may have left, so the connection cannot be used for another one.
bool sendAll(int fd, const QByteArray &data)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE,
        // which by default ends the whole process.
        const ssize_t n = ::send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

}  // namespace

AlbumServer::AlbumServer()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listen < 0)
        throw std::runtime_error("album server: no socket");
    const int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname() below reads it back into addr.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(m_listen, 64) != 0
        || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        ::close(m_listen);
        throw std::runtime_error("album server: no port");
    }
    m_port = ntohs(addr.sin_port);
    // Bound and listening already: early connections wait in the backlog.
    m_acceptor = std::thread([this] { acceptLoop(); });
}

// The acceptor is joined before the connection lists are read, so no connection can be added
// behind the swap. Shutting the sockets down wakes the threads that wait in recv().
AlbumServer::~AlbumServer()
{
    m_stopping = true;
    ::shutdown(m_listen, SHUT_RDWR);
    if (m_acceptor.joinable())
        m_acceptor.join();
    ::close(m_listen);
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_connMutex);
        for (int fd : m_connFds)
            ::shutdown(fd, SHUT_RDWR);
        // Swapped out so that the joins run without m_connMutex: serve() takes that mutex to
        // remove its socket before it returns, and joining under it would deadlock.
        threads.swap(m_connThreads);
    }
    for (std::thread &t : threads)
        t.join();
}

void AlbumServer::acceptLoop()
{
    while (!m_stopping) {
        pollfd p{m_listen, POLLIN, 0};
        // The 200 ms timeout brings the loop back to m_stopping even when nobody connects.
        const int ready = ::poll(&p, 1, 200);
        if (ready <= 0)
            continue;
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int fd = ::accept(m_listen, reinterpret_cast<sockaddr *>(&peer), &len);
        if (fd < 0)
            continue;
        // Each reply is one write and leaves at once: with Nagle on, a reply that
        // follows another on a kept-alive connection would wait for the client's
        // delayed ACK, and the floor would measure that stall.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Held over both insertions, so a connection that ends at once cannot remove its socket
        // before it is listed. Finished threads stay in m_connThreads until the destructor joins
        // them.
        std::lock_guard lock(m_connMutex);
        m_connFds.push_back(fd);
        m_connThreads.emplace_back([this, fd, port = int(ntohs(peer.sin_port))] { serve(fd, port); });
    }
}

// A page added for the target wins over the lookup, and 404 is the last resort. The page is
// returned by value, so the delay and the write happen without the lock.
Page AlbumServer::answer(const QByteArray &target)
{
    std::lock_guard lock(m_mutex);
    auto it = m_pages.constFind(target);
    if (it != m_pages.constEnd())
        return *it;
    if (m_lookup)
        if (std::optional<Page> p = m_lookup(target))
            return std::move(*p);
    return {404, "text/html", "<html><body>not here</body></html>"};
}

void AlbumServer::serve(int fd, int clientPort)
{
    QByteArray in;
    char buf[16384];
    for (;;) {
        qsizetype end;
        // Bytes past the blank line stay in `in`: a second request that came along with the first
        // is found here without another recv().
        while ((end = in.indexOf("\r\n\r\n")) < 0) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || m_stopping) {
                ::close(fd);
                std::lock_guard lock(m_connMutex);
                m_connFds.erase(std::remove(m_connFds.begin(), m_connFds.end(), fd), m_connFds.end());
                return;
            }
            in.append(buf, n);
        }
        const qint64 received = nowNs();
        const QByteArray head = in.left(end);
        in.remove(0, end + 4);  // the programs send GETs only: no body follows
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        // "GET /a?b=1 HTTP/1.1" gives "/a?b=1"; value() yields an empty target when the line has
        // no second part.
        const QByteArray target = requestLine.value(1);
        // Lower-cased because header names ignore case; the leading line break ties the match to
        // the start of a header line.
        const bool closeAfter = head.toLower().contains("\r\nconnection: close");

        const Page page = answer(target);
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(page.status) + ' ' + reasonOf(page.status)
            + "\r\nContent-Type: " + page.contentType + "\r\nContent-Length: " + QByteArray::number(page.body.size())
            + (closeAfter ? "\r\nConnection: close" : "\r\nConnection: keep-alive") + "\r\n\r\n";
        reply += page.body;
        const int delay = m_delayMs;
        if (delay > 0) {
            // Counted from the head's arrival, not from now: with a delay of 20 ms and 3 ms spent
            // on the reply, the sleep lasts 17 ms.
            const auto due = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(received))
                + std::chrono::milliseconds(delay);
            std::this_thread::sleep_until(due);
        }
        const bool sent = sendAll(fd, reply);
        {
            std::lock_guard lock(m_mutex);
            // The record is made once the reply has left, and the client may have
            // read it and the log been cleared before then: a request that came
            // before the clearing belongs to the run before.
            if (received >= m_seenFromNs)
                m_seen.append({target, clientPort, received, nowNs()});
        }
        if (!sent || closeAfter) {
            ::shutdown(fd, SHUT_RDWR);
            // Read until the peer closes, so the socket is released as usual.
            while (::recv(fd, buf, sizeof buf, 0) > 0) {}
            ::close(fd);
            std::lock_guard lock(m_connMutex);
            m_connFds.erase(std::remove(m_connFds.begin(), m_connFds.end(), fd), m_connFds.end());
            return;
        }
    }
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
    // base() ends in "/" and the cut starts on that character, so base() + "a" is stored under
    // "/a".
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
    QList<Seen> s = m_seen;
    // Recorded as each reply left; a request's place is when it came.
    std::stable_sort(s.begin(), s.end(), [](const Seen &a, const Seen &b) { return a.receivedNs < b.receivedNs; });
    return s;
}

QList<QByteArray> AlbumServer::seenAddresses() const
{
    // Drops the final "/" of base(), since each target brings its own.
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
    m_seenFromNs = nowNs();
}

// The client port stands for the connection: ten requests over one kept-alive connection count as
// 1.
int AlbumServer::connections(const std::function<bool(const QByteArray &)> &which) const
{
    std::set<int> ports;
    for (const Seen &s : seen())
        if (!which || which(s.target))
            ports.insert(s.clientPort);
    return int(ports.size());
}

// Ports are followed apart, so parallel connections do not mix, and the first request on a port
// gives no gap. A reply written at 2.000 s and the next request on that port at 2.005 s give
// 0.005.
QList<double> AlbumServer::replyToRequestGaps() const
{
    std::map<int, qint64> lastAnswer;
    QList<double> gaps;
    for (const Seen &s : seen()) {
        auto it = lastAnswer.find(s.clientPort);
        if (it != lastAnswer.end())
            gaps.append(double(s.receivedNs - it->second) / 1e9);
        lastAnswer[s.clientPort] = s.answeredNs;
    }
    return gaps;
}

}  // namespace bench
