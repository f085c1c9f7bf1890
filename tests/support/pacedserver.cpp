/*
 * Speaks HTTP over raw sockets from tables that a test fills in, and records what came in. Each
 * connection has a thread looping in serveConnection(): it reads a request head, picks the reply
 * and counts the attempt under m_mutex, waits out the delay without that lock, then records the
 * arrival and sends the answer or commits the fault. The test and these threads share the tables
 * and records, so both sides lock m_mutex. A reply is copied as its request is registered, so a
 * later route() call does not change an answer already under way.
 */
#include "pacedserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The length is what gets announced, which may be more than the caller then sends. The extra lines
// go in unaltered, so a missing CR LF there would run into Content-Type.
QByteArray head(int status, qsizetype length, const QByteArray &more = {})
{
    return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n" + more
        + "Content-Type: text/html\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

QByteArray cookieOf(const QByteArray &request)
{
    // Splitting at LF leaves a CR on the line, which trimmed() removes. The name matches in any
    // letter case: "COOKIE: sid=1" gives "sid=1".
    for (const QByteArray &line : request.split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.toLower().startsWith("cookie:"))
            return l.mid(7).trimmed();
    }
    return QByteArray();
}

}  // namespace

PacedServer::PacedServer()
{
    startAccepting();
}

PacedServer::~PacedServer()
{
    // The workers use this class's maps and its serveConnection(), so they are joined before those
    // members are destroyed.
    stopServing();
}

void PacedServer::route(const QByteArray &target, const PacedReply &reply)
{
    std::lock_guard lock(m_mutex);
    m_routes[target] = reply;
}

void PacedServer::addHeaders(const QByteArray &target, const QByteArray &headers)
{
    std::lock_guard lock(m_mutex);
    m_headers[target] = headers;
}

void PacedServer::requireCookie(const QByteArray &target, const QByteArray &cookie)
{
    std::lock_guard lock(m_mutex);
    m_cookies[target] = cookie;
}

int PacedServer::attempts(const QByteArray &target) const
{
    std::lock_guard lock(m_mutex);
    // A target not requested yet gives 0, and value() adds no entry for it.
    return m_attempts.value(target);
}

QList<PacedArrival> PacedServer::arrivals() const
{
    std::lock_guard lock(m_mutex);
    return m_arrivals;
}

QList<QByteArray> PacedServer::targets() const
{
    std::lock_guard lock(m_mutex);
    return m_targets;
}

int PacedServer::mostAtOnce() const
{
    std::lock_guard lock(m_mutex);
    return m_mostAtOnce;
}

int PacedServer::connectionCount() const
{
    std::lock_guard lock(m_mutex);
    return m_connections;
}

void PacedServer::serveConnection(int fd)
{
    bool reset = false;
    QByteArray pending;
    for (;;) {
        // Bytes read beyond the previous head are still in pending, so a request that came along
        // with it is found here without another read.
        qsizetype headEnd = pending.indexOf("\r\n\r\n");
        while (headEnd < 0) {
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            // Zero means the client closed, a negative value an error; stopServing() also ends a
            // blocked read this way.
            if (n <= 0)
                goto done;
            pending.append(buf, n);
            headEnd = pending.indexOf("\r\n\r\n");
        }
        {
            const QByteArray request = pending.left(headEnd);
            pending.remove(0, headEnd + 4);
            const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
            const QByteArray target = words.size() > 1 ? words.at(1) : QByteArray("/");
            PacedArrival arrival{target, std::chrono::steady_clock::now(), {}, cookieOf(request)};
            PacedReply reply;
            QByteArray headers;
            QByteArray needsCookie;
            int attempt = 0;
            {
                // One lock covers the count and the lookups, so two connections asking for the
                // same target get different attempt numbers.
                std::lock_guard lock(m_mutex);
                m_targets.append(target);
                attempt = ++m_attempts[target];
                if (m_routes.contains(target))
                    reply = m_routes.value(target);
                else if (m_routes.contains("*"))
                    reply = m_routes.value("*");
                else
                    reply = PacedReply{PacedReply::Kind::Body, 404, "no such page", 0, -1};
                // The request counts from here until just before its answer goes out, delay
                // included: two requests waiting together make this 2.
                m_mostAtOnce = std::max(m_mostAtOnce, ++m_atOnce);
                headers = m_headers.value(target);
                needsCookie = m_cookies.value(target);
            }
            // With faultyAttempts 2, attempts 1 and 2 keep the fault and attempt 3 gets the body.
            if (reply.faultyAttempts >= 0 && attempt > reply.faultyAttempts)
                reply.kind = PacedReply::Kind::Body;
            // Splitting "a=1; sid=1" leaves "a=1" and " sid=1", hence the second look with a
            // space. Whole pieces are compared, so "sid=10" does not pass for "sid=1".
            if (!needsCookie.isEmpty() && !arrival.cookie.split(';').contains(needsCookie)
                && !arrival.cookie.split(';').contains(" " + needsCookie)) {
                reply.kind = PacedReply::Kind::Body;
                reply.status = 403;
                reply.body = "no cookie";
            }
            bool goOn = hold(reply.delayMs);
            if (!goOn)
                reply.kind = PacedReply::Kind::Empty;
            if (reply.kind == PacedReply::Kind::Hang)
                hold(-1);
            // Counted as answered before the last bytes go: the client may act on them
            // (and start its next request) before this thread runs again.
            arrival.answered = std::chrono::steady_clock::now();
            {
                std::lock_guard lock(m_mutex);
                --m_atOnce;
                m_arrivals.append(arrival);
            }
            switch (reply.kind) {
            case PacedReply::Kind::Body:
                // After a complete send the connection stays open and the loop waits for its next
                // request.
                goOn = sendAll(fd, head(reply.status, reply.body.size(), headers) + reply.body);
                break;
            case PacedReply::Kind::Reset:
                reset = true;
                goOn = false;
                break;
            case PacedReply::Kind::CloseMidBody:
                // Half is rounded down: a body of 5 bytes is announced as 5 and sent as 2.
                sendAll(fd, head(reply.status, reply.body.size(), headers) + reply.body.left(reply.body.size() / 2));
                goOn = false;
                break;
            case PacedReply::Kind::Empty:
            case PacedReply::Kind::Hang:
                goOn = false;
                break;
            }
            if (!goOn)
                goto done;
        }
    }
done:
    endConnection(fd, reset);
}

}  // namespace testsupport
