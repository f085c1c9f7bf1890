#include "pacedserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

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

QByteArray head(int status, qsizetype length)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: text/html\r\nContent-Length: "
           + QByteArray::number(length) + "\r\n\r\n";
}

}  // namespace

PacedServer::PacedServer()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::listen(m_listen, 64);
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

PacedServer::~PacedServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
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

QString PacedServer::url(const QString &pathAndQuery) const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port) + pathAndQuery;
}

void PacedServer::route(const QByteArray &target, const PacedReply &reply)
{
    std::lock_guard lock(m_mutex);
    m_routes[target] = reply;
}

int PacedServer::attempts(const QByteArray &target) const
{
    std::lock_guard lock(m_mutex);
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

bool PacedServer::hold(int ms)
{
    std::unique_lock lock(m_mutex);
    if (ms < 0) {
        m_wake.wait(lock, [this] { return m_stopping.load(); });
        return false;
    }
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping.load(); });
}

void PacedServer::acceptLoop()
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
        ++m_connections;
        m_workers.emplace_back([this, fd] { serveConnection(fd); });
    }
}

void PacedServer::serveConnection(int fd)
{
    bool reset = false;
    QByteArray pending;
    for (;;) {
        qsizetype headEnd = pending.indexOf("\r\n\r\n");
        while (headEnd < 0) {
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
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
            PacedArrival arrival{target, std::chrono::steady_clock::now(), {}};
            PacedReply reply;
            int attempt = 0;
            {
                std::lock_guard lock(m_mutex);
                m_targets.append(target);
                attempt = ++m_attempts[target];
                if (m_routes.contains(target))
                    reply = m_routes.value(target);
                else if (m_routes.contains("*"))
                    reply = m_routes.value("*");
                else
                    reply = PacedReply{PacedReply::Kind::Body, 404, "no such page", 0, -1};
                m_mostAtOnce = std::max(m_mostAtOnce, ++m_atOnce);
            }
            if (reply.faultyAttempts >= 0 && attempt > reply.faultyAttempts)
                reply.kind = PacedReply::Kind::Body;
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
                goOn = sendAll(fd, head(reply.status, reply.body.size()) + reply.body);
                break;
            case PacedReply::Kind::Reset:
                reset = true;
                goOn = false;
                break;
            case PacedReply::Kind::CloseMidBody:
                sendAll(fd, head(reply.status, reply.body.size()) + reply.body.left(reply.body.size() / 2));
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
    {
        std::lock_guard lock(m_mutex);
        m_open.erase(fd);
    }
    if (reset) {
        const linger abort{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    ::close(fd);
}

}  // namespace testsupport
