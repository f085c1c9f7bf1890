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

bool sendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

void resetAndClose(int fd)
{
    const linger abort{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(fd);
}

QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

QByteArray head(int status, const QByteArray &contentType, const QByteArray &lengthOrChunked)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonFor(status) + "\r\nContent-Type: " + contentType
           + "\r\n" + lengthOrChunked + "\r\n\r\n";
}

QByteArray chunk(const QByteArray &bytes)
{
    return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
}

}  // namespace

FaultServer::FaultServer()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::listen(m_listen, 64);
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

FaultServer::~FaultServer()
{
    m_stopping = true;
    {
        std::lock_guard lock(m_mutex);
        // Wakes every worker blocked in a read or a send.
        for (int fd : m_open)
            ::shutdown(fd, SHUT_RDWR);
    }
    m_wake.notify_all();
    ::shutdown(m_listen, SHUT_RDWR);
    m_acceptor.join();
    ::close(m_listen);
    for (std::thread &t : m_workers)
        t.join();
}

QString FaultServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

QString FaultServer::url(const QString &pathAndQuery) const
{
    return base() + pathAndQuery;
}

void FaultServer::serve(const QByteArray &target, const QByteArray &body, const QByteArray &contentType)
{
    std::lock_guard lock(m_mutex);
    Misbehaviour m;
    m.body = body;
    m.contentType = contentType;
    m_routes[target] = Route{false, m};
}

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

bool FaultServer::hold(int ms)
{
    std::unique_lock lock(m_mutex);
    if (ms < 0) {
        m_wake.wait(lock, [this] { return m_stopping.load(); });
        return false;
    }
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping.load(); });
}

void FaultServer::acceptLoop()
{
    for (;;) {
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (m_stopping)
                return;
            continue;
        }
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            ::close(fd);
            return;
        }
        m_open.insert(fd);
        m_workers.emplace_back([this, fd] { serveConnection(fd); });
    }
}

void FaultServer::serveConnection(int fd)
{
    enum class End { Close, Reset };
    End end = End::Close;
    QByteArray pending;
    for (;;) {
        // One request's head; a body is never expected (GET only).
        qsizetype headEnd = pending.indexOf("\r\n\r\n");
        while (headEnd < 0) {
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                goto done;
            pending.append(buf, n);
            headEnd = pending.indexOf("\r\n\r\n");
        }
        const QByteArray request = pending.left(headEnd);
        pending.remove(0, headEnd + 4);
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        const QByteArray target = words.size() > 1 ? words.at(1) : QByteArray("/");
        {
            std::lock_guard lock(m_mutex);
            m_targets.append(target);
        }
        const Route route = routeFor(target);
        const Misbehaviour &m = route.m;
        if (!route.fault || m.fault == Fault::Status) {
            if (!sendAll(fd, head(m.status, m.contentType, "Content-Length: " + QByteArray::number(m.body.size())) + m.body))
                goto done;
            continue;
        }
        switch (m.fault) {
        case Fault::ResetBeforeHeaders:
            end = End::Reset;
            goto done;
        case Fault::ResetMidBody:
            sendAll(fd, head(200, m.contentType, "Content-Length: " + QByteArray::number(m.body.size()))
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
            while (!m_stopping && sendAll(fd, piece)) {
            }
            goto done;
        }
        case Fault::TrickleBody: {
            if (!sendAll(fd, head(200, m.contentType, "Transfer-Encoding: chunked")))
                goto done;
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m.holdMs);
            qsizetype i = 0;
            while (m.holdMs < 0 || std::chrono::steady_clock::now() < until) {
                const QByteArray one = m.body.isEmpty() ? QByteArray("x") : m.body.mid(i++ % m.body.size(), 1);
                if (!sendAll(fd, chunk(one)) || !hold(100))
                    break;
            }
            goto done;  // closes without the last chunk: the body never ended
        }
        case Fault::RedirectLoop:
            if (!sendAll(fd, "HTTP/1.1 302 Found\r\nLocation: " + base().toLatin1() + target.mid(1)
                                 + "\r\nContent-Length: 0\r\n\r\n"))
                goto done;
            continue;
        case Fault::Status:
            break;
        }
    }
done:
    {
        std::lock_guard lock(m_mutex);
        m_open.erase(fd);
    }
    if (end == End::Reset)
        resetAndClose(fd);
    else
        ::close(fd);
}

}  // namespace testsupport
