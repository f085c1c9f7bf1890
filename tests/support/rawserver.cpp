/*
 * Runs the listening socket and the threads behind a raw test server, leaving the talk on a
 * connection to the derived class. The constructor binds, startAccepting() starts the accepting
 * thread, and that thread gives each connection it keeps a worker. m_mutex guards m_open and the
 * change of m_stopping; stopServing() uses both to wake blocked workers before joining them.
 */
#include "rawserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace testsupport {

RawServer::RawServer()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname() below reads back its choice.
    addr.sin_port = 0;
    ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::listen(m_listen, 64);
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
}

RawServer::~RawServer()
{
    stopServing();
}

void RawServer::startAccepting()
{
    m_acceptor = std::thread([this] { acceptLoop(); });
}

void RawServer::stopServing()
{
    {
        std::lock_guard lock(m_mutex);
        // The base destructor calls this again after a derived one has; the second call ends here.
        if (m_stopping && m_listen < 0)
            return;
        // Set under the lock, so a connection being accepted is either in m_open already or gets
        // closed by acceptLoop().
        m_stopping = true;
        // Wakes every worker blocked in a read or a send.
        for (int fd : m_open)
            ::shutdown(fd, SHUT_RDWR);
    }
    m_wake.notify_all();
    ::shutdown(m_listen, SHUT_RDWR);
    // The acceptor goes first because it adds to m_workers; after that the vector can be walked
    // without the lock.
    if (m_acceptor.joinable())
        m_acceptor.join();
    ::close(m_listen);
    m_listen = -1;
    for (std::thread &t : m_workers)
        t.join();
    m_workers.clear();
}

QString RawServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

QString RawServer::url(const QString &pathAndQuery) const
{
    return base() + pathAndQuery;
}

void RawServer::endConnection(int fd, bool reset)
{
    {
        std::lock_guard lock(m_mutex);
        // Forgotten before the close: the system may reuse the number at once, and stopServing()
        // would then shut down a stranger's descriptor.
        m_open.erase(fd);
    }
    if (reset) {
        // Lingering for zero seconds makes close() send a reset instead of an orderly end.
        const linger abort{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    ::close(fd);
}

bool RawServer::hold(int ms)
{
    std::unique_lock lock(m_mutex);
    if (ms < 0) {
        m_wake.wait(lock, [this] { return m_stopping.load(); });
        return false;
    }
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping.load(); });
}

bool RawServer::sendAll(int fd, const QByteArray &bytes)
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

void RawServer::acceptLoop()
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
        // Entered before the worker starts, so that endConnection() finds it to erase.
        m_open.insert(fd);
        accepted();
        m_workers.emplace_back([this, fd] { serveConnection(fd); });
    }
}

}  // namespace testsupport
