#pragma once
// What the raw-socket test servers share: a listening socket on 127.0.0.1 with a port
// of the system's choice, one thread per connection, waits that end when the server
// goes, and the end of a connection (closed, or reset). A server of this kind says
// exactly which bytes go out and when, which cpp-httplib does not let a test do.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace testsupport {

class RawServer {
public:
    RawServer(const RawServer &) = delete;
    RawServer &operator=(const RawServer &) = delete;

    int port() const { return m_port; }
    QString base() const;                            // "http://127.0.0.1:<port>/"
    QString url(const QString &pathAndQuery) const;  // base() + pathAndQuery

protected:
    RawServer();  // binds and listens; connections wait until startAccepting()
    virtual ~RawServer();

    // The last step of a derived constructor, and the first of its destructor: a
    // connection is served only while the derived server is whole.
    void startAccepting();
    void stopServing();

    // Called on a thread of its own for each connection; ends it with endConnection().
    virtual void serveConnection(int fd) = 0;
    // Called under m_mutex for each accepted connection.
    virtual void accepted() {}

    void endConnection(int fd, bool reset);
    bool hold(int ms);  // waits ms (-1: for ever); false when the server is going
    static bool sendAll(int fd, const QByteArray &bytes);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_stopping{false};

private:
    void acceptLoop();

    int m_listen = -1;
    int m_port = 0;
    std::thread m_acceptor;
    std::vector<std::thread> m_workers;
    std::set<int> m_open;
};

}  // namespace testsupport
