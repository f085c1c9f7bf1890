#pragma once
// The sample server: one cpp-httplib server on 127.0.0.1 that answers every address of
// a generated SampleSet, 404 for the rest. It counts requests and TCP connections so
// that a benchmark can check that a client keeps one connection for a whole run.

#include "samplesites.h"

#include <QString>

#include <memory>
#include <utility>

namespace samplesites {

class SampleServer {
public:
    // `sites` empty: every site of every program.
    explicit SampleServer(AlbumSpec album = AlbumSpec(), QList<SiteKey> sites = {});
    ~SampleServer();
    SampleServer(const SampleServer &) = delete;
    SampleServer &operator=(const SampleServer &) = delete;

    // Binds 127.0.0.1:port (0: a free port of the system's choice), generates the
    // pages for that port and starts answering. False, with the reason in *error,
    // when the port cannot be bound or the server already runs.
    bool start(int port = 0, QString *error = nullptr);
    // Stops answering and ends every open connection; waits for the server's threads.
    void stop();
    bool isRunning() const;

    int port() const;
    QString base() const;                // "http://127.0.0.1:PORT/"
    const SampleSet &sampleSet() const;  // valid after start()

    // Every page is served with each `from` replaced by its `to`, as a site that renamed
    // a class or a path would send it. Set before start().
    void setRenames(QList<std::pair<QByteArray, QByteArray>> renames);

    int requestCount() const;
    int connectionCount() const;        // distinct TCP connections that carried a request
    QList<QByteArray> targets() const;  // every request's target, in order
    void resetCounters();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace samplesites
