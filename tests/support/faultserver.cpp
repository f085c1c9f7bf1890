/*
 * Writes the bytes of HTTP replies straight to a socket, so that a reply can stop or go wrong at a
 * chosen point. Tests fill a route table, and serveConnection() reads each request, logs its
 * target, looks up the route and either answers in full and waits for the next request or plays
 * the fault and ends the connection. Table and log are guarded by m_mutex. A route is copied out
 * under the lock, so nothing is sent or held while other threads wait for it.
 */
#include "faultserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace testsupport {

namespace {

QByteArray reasonFor(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// The last argument is a complete header line without its line end. It decides how the client
// finds the end of the body: by a byte count or by chunks.
QByteArray head(int status, const QByteArray &contentType, const QByteArray &lengthOrChunked)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonFor(status) + "\r\nContent-Type: " + contentType
        + "\r\n" + lengthOrChunked + "\r\n\r\n";
}

// The size is written in hexadecimal, so 65536 bytes start with "10000". Empty input would produce
// the chunk that ends a body, so the callers pass at least one byte.
QByteArray chunk(const QByteArray &bytes)
{
    return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
}

}  // namespace

// Accepting starts here because a virtual call made while the base constructor runs could not
// reach this class's serveConnection().
FaultServer::FaultServer()
{
    startAccepting();
}

// Serving stops while the routes, the log and the override still exist; the base destructor runs
// only after they are gone.
FaultServer::~FaultServer()
{
    stopServing();
}

void FaultServer::serve(const QByteArray &target, const QByteArray &body, const QByteArray &contentType)
{
    std::lock_guard lock(m_mutex);
    Misbehaviour m;
    m.body = body;
    m.contentType = contentType;
    m_routes[target] = Route{false, m};
}

// Pages and faults share one table, so the latest call for a target wins, whichever kind it is.
void FaultServer::setFault(const QByteArray &target, const Misbehaviour &m)
{
    std::lock_guard lock(m_mutex);
    m_routes[target] = Route{true, m};
}

void FaultServer::clear()
{
    std::lock_guard lock(m_mutex);
    m_routes.clear();
    m_targets.clear();
}

QList<QByteArray> FaultServer::targets() const
{
    std::lock_guard lock(m_mutex);
    return m_targets;
}

// A request for "/a?x=1" tries that text, then "/a", then "*", and ends with a 404 page.
FaultServer::Route FaultServer::routeFor(const QByteArray &target) const
{
    std::lock_guard lock(m_mutex);
    if (m_routes.contains(target))
        return m_routes.value(target);
    const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    if (m_routes.contains(path))
        return m_routes.value(path);
    if (m_routes.contains("*"))
        return m_routes.value("*");
    Misbehaviour missing;
    missing.status = 404;
    missing.body = "no such page";
    return Route{false, missing};
}

void FaultServer::serveConnection(int fd)
{
    enum class End { Close, Reset };
    End end = End::Close;
    // Bytes received beyond one head stay here for the next round, so requests sent back to back
    // are not lost.
    QByteArray pending;
    for (;;) {
        // One request's head; a body is never expected (GET only).
        qsizetype headEnd = pending.indexOf("\r\n\r\n");
        while (headEnd < 0) {
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            // Zero means the client closed the connection, a negative result an error; either way
            // no further request can come.
            if (n <= 0)
                goto done;
            pending.append(buf, n);
            headEnd = pending.indexOf("\r\n\r\n");
        }
        const QByteArray request = pending.left(headEnd);
        pending.remove(0, headEnd + 4);
        // For "GET /a HTTP/1.1" the second word is the target. A request line without one counts
        // as "/".
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        const QByteArray target = words.size() > 1 ? words.at(1) : QByteArray("/");
        {
            // Logging comes before the answer, so targets() also lists requests that never get a
            // reply. The block gives the lock back before routeFor() takes it.
            std::lock_guard lock(m_mutex);
            m_targets.append(target);
        }
        const Route route = routeFor(target);
        const Misbehaviour &m = route.m;
        if (!route.fault || m.fault == Fault::Status) {
            if (!sendAll(
                    fd, head(m.status, m.contentType, "Content-Length: " + QByteArray::number(m.body.size())) + m.body))
                goto done;
            continue;
        }
        switch (m.fault) {
        case Fault::ResetBeforeHeaders:
            end = End::Reset;
            goto done;
        case Fault::ResetMidBody:
            // The header announces the full size and half of it follows: for a body of 10 bytes, 5
            // are sent.
            sendAll(fd,
                    head(200, m.contentType, "Content-Length: " + QByteArray::number(m.body.size()))
                        + m.body.left(m.body.size() / 2));
            hold(50);  // let the bytes reach the client before the reset overtakes them
            end = End::Reset;
            goto done;
        case Fault::HeadersThenSilence:
            sendAll(fd, head(200, m.contentType, "Content-Length: " + QByteArray::number(m.body.size())));
            hold(m.holdMs);
            goto done;
        case Fault::NoAnswer:
            hold(m.holdMs);
            goto done;
        case Fault::EndlessBody: {
            if (!sendAll(fd, head(200, m.contentType, "Transfer-Encoding: chunked")))
                goto done;
            const QByteArray piece = chunk(QByteArray(64 * 1024, 'x'));
            while (!m_stopping && sendAll(fd, piece)) {}
            goto done;
        }
        case Fault::TrickleBody: {
            if (!sendAll(fd, head(200, m.contentType, "Transfer-Encoding: chunked")))
                goto done;
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m.holdMs);
            qsizetype i = 0;
            // With a negative hold the time computed above has already passed, so the sign is
            // tested first and the trickle goes on until a send or hold() returns false.
            while (m.holdMs < 0 || std::chrono::steady_clock::now() < until) {
                // The body is repeated byte by byte: "ab" gives a, b, a and so on. An empty body
                // trickles the letter x.
                const QByteArray one = m.body.isEmpty() ? QByteArray("x") : m.body.mid(i++ % m.body.size(), 1);
                if (!sendAll(fd, chunk(one)) || !hold(100))
                    break;
            }
            goto done;  // closes without the last chunk: the body never ended
        }
        case Fault::RedirectLoop:
            if (!sendAll(fd,
                         "HTTP/1.1 302 Found\r\nLocation: " + base().toLatin1() + target.mid(1)
                             + "\r\nContent-Length: 0\r\n\r\n"))
                goto done;
            // The connection stays open, so a client that follows the redirect can ask again on
            // it.
            continue;
        case Fault::Status:
            break;
        }
    }
done:
    // Every way out of the loops and the switch ends up here, so the descriptor is finished in one
    // place, with a reset or an ordinary close.
    endConnection(fd, end == End::Reset);
}

}  // namespace testsupport
