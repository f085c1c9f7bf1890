#include "loopbackserver.h"

#include <httplib.h>

#include <QDir>
#include <QFile>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testsupport {

LoopbackServer::LoopbackServer() : m_server(std::make_unique<httplib::Server>())
{
    // Clients under test keep one connection for a whole run; the library's default
    // would close it after five requests.
    m_server->set_keep_alive_max_count(100000);
    m_server->set_keep_alive_timeout(30);
    // Without it every reply waits for the client's delayed acknowledgement.
    m_server->set_tcp_nodelay(true);
    // One pattern takes every path, so the choice of reply is left to handle() and a route added
    // later needs no new registration.
    m_server->Get(".*", [this](const httplib::Request &req, httplib::Response &res) { handle(req, res); });
    // Binding happens here and not in the thread, so that the port is known as soon as the
    // constructor returns.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("loopback server: no port");
    // Bound already, so early connections wait in the backlog until the loop accepts them.
    m_thread = std::thread([this] {
        m_server->listen_after_bind();
        // Set when the blocking call above returns, so that a listen that fails at once cannot
        // keep the constructor in its waiting loop.
        m_listenEnded = true;
    });
    // The library's stop() does nothing until its loop runs, so a server destroyed
    // before then (a test that never fetches) would leave the loop accepting forever.
    while (!m_server->is_running() && !m_listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The order matters: hanging handlers are woken, the accept loop is stopped, idle connections are
// cut, and only then is the thread joined. Joining earlier would wait for workers that are still
// blocked.
LoopbackServer::~LoopbackServer()
{
    {
        std::lock_guard lock(m_mutex);
        // Changed under the mutex so that a hanging handler cannot test the flag, miss the
        // notification and then sleep for good.
        m_stopping = true;
    }
    m_wake.notify_all();
    m_server->stop();
    dropOpenConnections();
    if (m_thread.joinable())
        m_thread.join();
}

// The library's workers sit in keep-alive waits for as long as the keep-alive time-out,
// and a client under test (or a connection cache) may hold its connection open far
// longer. Shutting down every accepted socket of our port ends those waits at once.
void LoopbackServer::dropOpenConnections()
{
    // Linux lists the process's open descriptors here by number. Sockets are not regular files, so
    // the System filter is needed to see them.
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString &name : fds) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        if (!ok)
            continue;
        sockaddr_in local{};
        socklen_t len = sizeof local;
        // Descriptors that are not sockets fail the call and are skipped. A client in this same
        // process has our port as its peer and not as its local port, so its end is left alone.
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &len) != 0 || local.sin_family != AF_INET
            || ntohs(local.sin_port) != m_port)
            continue;
        sockaddr_in peer{};
        len = sizeof peer;
        // The listening socket has no peer and is passed over. The others are shut down and not
        // closed, because the library still owns the descriptors and a closed number could be
        // reused under it.
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &len) == 0)
            ::shutdown(fd, SHUT_RDWR);
    }
}

QString LoopbackServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

// base() already ends in a slash, so one leading slash is dropped: "/a?b=1" and "a?b=1" give the
// same address.
QString LoopbackServer::url(const QString &pathAndQuery) const
{
    QString p = pathAndQuery;
    if (p.startsWith(QLatin1Char('/')))
        p.remove(0, 1);
    return base() + p;
}

void LoopbackServer::route(const QByteArray &target, Reply reply)
{
    std::lock_guard lock(m_mutex);
    m_routes.insert(target, std::move(reply));
}

void LoopbackServer::serveBytes(const QByteArray &target, const QByteArray &body, const QByteArray &contentType,
                                int status)
{
    Reply r;
    r.body = body;
    r.contentType = contentType;
    r.status = status;
    route(target, r);
}

// The file is read once, at this call, so later changes to it do not show in the replies. A file
// that cannot be opened throws, and no route is set.
void LoopbackServer::serveFile(const QByteArray &target, const QString &filePath, const QByteArray &contentType)
{
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("loopback server: no file " + filePath).toStdString());
    serveBytes(target, f.readAll(), contentType);
}

void LoopbackServer::serveStatus(const QByteArray &target, int status, const QByteArray &body)
{
    serveBytes(target, body, "text/html", status);
}

void LoopbackServer::serveRedirect(const QByteArray &target, const QByteArray &location, int status)
{
    Reply r;
    r.status = status;
    r.body = "moved";
    r.headers.append({"Location", location});
    route(target, r);
}

void LoopbackServer::serveWithCookie(const QByteArray &target, const QByteArray &body, const QByteArray &setCookie)
{
    Reply r;
    r.body = body;
    r.headers.append({"Set-Cookie", setCookie});
    route(target, r);
}

// Such a request keeps one of the library's worker threads busy until the server is destroyed.
void LoopbackServer::hang(const QByteArray &target)
{
    Reply r;
    r.kind = Reply::Kind::Hang;
    route(target, r);
}

void LoopbackServer::cut(const QByteArray &target)
{
    Reply r;
    r.kind = Reply::Kind::Cut;
    route(target, r);
}

void LoopbackServer::clearRoutes()
{
    std::lock_guard lock(m_mutex);
    m_routes.clear();
}

QList<SeenRequest> LoopbackServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_seen;
}

// requests() takes the lock and returns a copy, so no lock is needed here.
QList<QByteArray> LoopbackServer::targets() const
{
    QList<QByteArray> out;
    for (const SeenRequest &r : requests())
        out.append(r.target);
    return out;
}

// The known connections are forgotten as well, so one that is still open counts again with its
// next request.
void LoopbackServer::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_seen.clear();
    m_connections.clear();
}

// Connections are told apart by the client's port: three requests over one kept-alive connection
// count as 1.
int LoopbackServer::connectionCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_connections.size());
}

void LoopbackServer::handle(const httplib::Request &req, httplib::Response &res)
{
    SeenRequest seen;
    seen.method = QByteArray::fromStdString(req.method);
    seen.target = QByteArray::fromStdString(req.target);
    seen.path = QByteArray::fromStdString(req.path);
    // Header names are stored in lower case, as HTTP ignores their case. The cookie lookup below
    // and any test reading them depend on it.
    for (const auto &[name, value] : req.headers)
        seen.headers.insert(QByteArray::fromStdString(name).toLower(), QByteArray::fromStdString(value));
    seen.cookie = seen.headers.value("cookie");
    seen.remotePort = req.remote_port;

    Reply reply;
    bool found = false;
    {
        // The request is logged before a route is looked for, so those answered with 404 also
        // appear in requests().
        std::lock_guard lock(m_mutex);
        m_seen.append(seen);
        m_connections.insert(req.remote_port);
        // A route for the whole target beats one for the path alone: "/a?x=1" is tried before
        // "/a".
        auto it = m_routes.constFind(seen.target);
        if (it == m_routes.constEnd())
            it = m_routes.constFind(seen.path);
        if (it != m_routes.constEnd()) {
            // The reply is copied because the iterator is good only under the lock; another thread
            // may change the routes right after.
            reply = *it;
            found = true;
        }
    }

    if (!found) {
        res.status = 404;
        res.set_content("<html><body>not here</body></html>", "text/html");
        return;
    }

    switch (reply.kind) {
    case Reply::Kind::Hang: {
        std::unique_lock lock(m_mutex);
        // Waiting gives the mutex back, so other requests are served meanwhile. The condition is
        // tested again after each wake-up, so a stray one does not end the hang.
        m_wake.wait(lock, [this] { return m_stopping; });
        res.status = 503;
        return;
    }
    case Reply::Kind::Cut:
        res.status = 200;
        // Promise 4096 bytes, deliver 16, then give up: the library drops the connection.
        res.set_content_provider(4096, "text/html", [](size_t offset, size_t, httplib::DataSink &sink) {
            if (offset == 0) {
                sink.write("<html><body>cut", 16);
                return true;
            }
            return false;
        });
        return;
    case Reply::Kind::Body:
        break;
    }

    res.status = reply.status;
    for (const auto &[name, value] : reply.headers)
        res.headers.emplace(name.toStdString(), value.toStdString());
    const std::string contentType = reply.contentType.toStdString();
    if (reply.chunked) {
        const std::string body = reply.body.toStdString();
        // The library calls this after handle() has returned, so the lambda keeps its own copy of
        // the body. A body of 20000 bytes goes out as 8192, 8192 and 3616, and the next call ends
        // it.
        res.set_chunked_content_provider(contentType, [body](size_t offset, httplib::DataSink &sink) {
            if (offset < body.size()) {
                const size_t n = std::min<size_t>(body.size() - offset, 8192);
                sink.write(body.data() + offset, n);
            } else {
                sink.done();
            }
            return true;
        });
    } else if (!reply.body.isEmpty() || reply.status != 204) {
        // A 204 with an empty body gets no content at all; other replies are given their content
        // type even when the body is empty.
        res.set_content(reply.body.toStdString(), contentType);
    }
}

QString fixture(const QString &relativePath)
{
    // The macro has to be a string literal, since it is joined to the slash while compiling.
    return QStringLiteral(TESTS_SOURCE_DIR "/") + relativePath;
}

QByteArray fixtureBytes(const QString &relativePath)
{
    QFile f(fixture(relativePath));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("no fixture " + relativePath).toStdString());
    return f.readAll();
}

// Gives tests an address where a connection is refused, as nothing listens there. The port is not
// reserved after the return.
int unusedPort()
{
    // Bind to port 0 to have the system pick a free port, then release it unlistened.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    // On success getsockname() overwrites the zero port in addr with the one the system chose, in
    // network byte order.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        // The socket may exist although a later step failed, so it is closed before the throw.
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("no free port");
    }
    ::close(fd);
    return ntohs(addr.sin_port);
}

}  // namespace testsupport
