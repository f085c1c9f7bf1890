#include "server.h"

#include <httplib.h>

#include <QDir>

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace samplesites {

struct SampleServer::Impl {
    AlbumSpec album;
    QList<SiteKey> sites;
    SampleSet set;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    std::atomic<bool> listenEnded{false};
    int port = 0;

    mutable std::mutex mutex;
    int requests = 0;
    std::set<int> connections;
    QList<QByteArray> targets;
    QList<std::pair<QByteArray, QByteArray>> renames;

    void handle(const httplib::Request &req, httplib::Response &res)
    {
        const QByteArray target = QByteArray::fromStdString(req.target);
        {
            std::lock_guard lock(mutex);
            ++requests;
            connections.insert(req.remote_port);
            targets.append(target);
        }
        const Page *page = set.routes.find(target);
        if (!page) {
            res.status = 404;
            res.set_content("<html><head><title>404 Not Found</title></head><body><h2>404 Not Found</h2></body></html>",
                            "text/html");
            return;
        }
        res.status = page->status;
        if (renames.isEmpty()) {
            res.set_content(page->body.constData(), size_t(page->body.size()), page->contentType.toStdString());
            return;
        }
        QByteArray body = page->body;
        for (const auto &[from, to] : renames)
            body.replace(from, to);
        res.set_content(body.constData(), size_t(body.size()), page->contentType.toStdString());
    }

    // Workers wait in keep-alive reads for as long as a client keeps its connection
    // (the programs' connection caches keep theirs for the life of the program).
    // Shutting every accepted socket of our port down ends those waits at once.
    void dropOpenConnections() const
    {
        const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
        for (const QString &name : fds) {
            bool ok = false;
            const int fd = name.toInt(&ok);
            if (!ok)
                continue;
            sockaddr_in local{};
            socklen_t len = sizeof local;
            if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &len) != 0 || local.sin_family != AF_INET
                || ntohs(local.sin_port) != port)
                continue;
            sockaddr_in peer{};
            len = sizeof peer;
            if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &len) == 0)
                ::shutdown(fd, SHUT_RDWR);
        }
    }
};

SampleServer::SampleServer(AlbumSpec album, QList<SiteKey> sites) : d(std::make_unique<Impl>())
{
    d->album = std::move(album);
    d->sites = std::move(sites);
}

SampleServer::~SampleServer()
{
    stop();
}

bool SampleServer::start(int port, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        d->server.reset();
        return false;
    };
    if (d->server)
        return fail(QStringLiteral("the sample server runs already"));
    if (port < 0 || port > 65535)
        return fail(QStringLiteral("no such port: %1").arg(port));

    d->server = std::make_unique<httplib::Server>();
    // A collector keeps one connection for its whole run, thousands of requests; the
    // library's default would close it after five.
    d->server->set_keep_alive_max_count(1000000);
    d->server->set_keep_alive_timeout(60);
    // Headers and body leave in separate writes; without this every reply would wait
    // for the client's delayed acknowledgement.
    d->server->set_tcp_nodelay(true);
    // Three programs with two clients each, and a browser, may hold connections at once.
    // Address reuse lets a restarted server take its port back at once; port sharing
    // (the library's default) would let a second server on a taken port split its
    // requests with the first one.
    d->server->set_socket_options([](int sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    d->server->new_task_queue = [] { return new httplib::ThreadPool(24); };
    d->server->Get(".*", [this](const httplib::Request &req, httplib::Response &res) { d->handle(req, res); });

    int bound = port;
    if (port == 0)
        bound = d->server->bind_to_any_port("127.0.0.1");
    else if (!d->server->bind_to_port("127.0.0.1", port))
        bound = -1;
    if (bound <= 0)
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port));
    d->port = bound;
    d->set = buildSampleSet(base(), d->album, d->sites);
    resetCounters();

    d->listenEnded = false;
    d->thread = std::thread([this] {
        d->server->listen_after_bind();
        d->listenEnded = true;
    });
    // stop() only reaches a server that has begun listening.
    while (!d->server->is_running() && !d->listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!d->server->is_running()) {
        d->thread.join();
        return fail(QStringLiteral("the sample server did not start on port %1").arg(bound));
    }
    return true;
}

void SampleServer::stop()
{
    if (!d->server)
        return;
    d->server->stop();
    d->dropOpenConnections();
    if (d->thread.joinable())
        d->thread.join();
    d->server.reset();
}

bool SampleServer::isRunning() const
{
    return d->server && d->server->is_running();
}

int SampleServer::port() const
{
    return d->port;
}

QString SampleServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(d->port);
}

const SampleSet &SampleServer::sampleSet() const
{
    return d->set;
}

void SampleServer::setRenames(QList<std::pair<QByteArray, QByteArray>> renames)
{
    d->renames = std::move(renames);
}

int SampleServer::requestCount() const
{
    std::lock_guard lock(d->mutex);
    return d->requests;
}

int SampleServer::connectionCount() const
{
    std::lock_guard lock(d->mutex);
    return int(d->connections.size());
}

QList<QByteArray> SampleServer::targets() const
{
    std::lock_guard lock(d->mutex);
    return d->targets;
}

void SampleServer::resetCounters()
{
    std::lock_guard lock(d->mutex);
    d->requests = 0;
    d->connections.clear();
    d->targets.clear();
}

}  // namespace samplesites
