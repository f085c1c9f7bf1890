#pragma once
// A real HTTP server on 127.0.0.1 for the tests of every program: it serves fixture
// pages as raw bytes, chosen statuses, cookies, hangs and cut connections, and records
// what each request carried so a test can look at it afterwards.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace testsupport {

// How a route answers.
struct Reply {
    enum class Kind { Body, Hang, Cut };
    Kind kind = Kind::Body;
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/html";
    QList<std::pair<QByteArray, QByteArray>> headers;  // extra headers, Set-Cookie included
    bool chunked = false;                              // send the body without a Content-Length
};

// One request as the server saw it.
struct SeenRequest {
    QByteArray method;
    QByteArray target;                     // path and query exactly as requested
    QByteArray path;                       // path alone
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray cookie;                     // the Cookie header, empty when none
    int remotePort = -1;
};

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>/"
    QString base() const;
    // base() followed by a path without its leading "/"
    QString url(const QString &pathAndQuery) const;

    // Routes are matched on the whole target first (path with query), then on the path.
    void route(const QByteArray &target, Reply reply);
    void serveBytes(const QByteArray &target, const QByteArray &body, const QByteArray &contentType = "text/html",
                    int status = 200);
    // Serves a file from the fixture tree (tests/fixtures-style folders beside the tests).
    void serveFile(const QByteArray &target, const QString &filePath, const QByteArray &contentType = "text/html");
    void serveStatus(const QByteArray &target, int status, const QByteArray &body = {});
    void serveRedirect(const QByteArray &target, const QByteArray &location, int status = 302);
    void serveWithCookie(const QByteArray &target, const QByteArray &body, const QByteArray &setCookie);
    // Accepts the request and never answers (until the server is destroyed).
    void hang(const QByteArray &target);
    // Announces a body, sends a few bytes of it and closes the connection.
    void cut(const QByteArray &target);
    void clearRoutes();

    QList<SeenRequest> requests() const;
    QList<QByteArray> targets() const;  // the targets of requests(), in order
    void clearRequests();
    // Number of distinct TCP connections that carried at least one request.
    int connectionCount() const;

private:
    void handle(const httplib::Request &req, httplib::Response &res);
    void dropOpenConnections();

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_listenEnded{false};
    int m_port = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    QMap<QByteArray, Reply> m_routes;
    QList<SeenRequest> m_seen;
    std::set<int> m_connections;
};

// Path of a fixture file below the tests' fixture root (set by CMake), e.g.
// fixture("flvpicker/youku/list1.html").
QString fixture(const QString &relativePath);
QByteArray fixtureBytes(const QString &relativePath);

// A loopback port on which nothing listens, for "connection refused" cases.
int unusedPort();

}  // namespace testsupport
