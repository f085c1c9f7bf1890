#pragma once
// A loopback HTTP server written on raw sockets, for the faults an ordinary server
// library will not commit: resets before or inside a reply, silence after the headers,
// no answer at all, bodies that never end or trickle, redirect loops. Served pages
// answer normally over kept-alive connections; every other target gets the fault set
// for it (or for "*").

#include "rawserver.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace testsupport {

enum class Fault {
    ResetBeforeHeaders,  // the request is read, then the connection is reset
    ResetMidBody,        // headers and the first half of the body, then a reset
    HeadersThenSilence,  // headers announcing the body, then nothing until the hold ends
    NoAnswer,            // nothing at all until the hold ends
    EndlessBody,         // a chunked body sent as fast as the client takes it, for ever
    TrickleBody,         // a chunked body of one byte every 100 ms until the hold ends
    RedirectLoop,        // 302 to the very same address
    Status,              // the status and body given
};

struct Misbehaviour {
    Fault fault = Fault::Status;
    int status = 200;
    QByteArray body;  // the reply body, or the part of it sent before the fault
    QByteArray contentType = "text/html";
    int holdMs = -1;  // how long a silent fault lasts before the connection closes; -1: until the server goes
};

class FaultServer final : public RawServer {
public:
    FaultServer();
    ~FaultServer() override;

    // A normal page, matched on the whole target first, then on the path alone.
    void serve(const QByteArray &target, const QByteArray &body, const QByteArray &contentType = "text/html");
    // The fault for a target; "*" for every target that is neither served nor named.
    void setFault(const QByteArray &target, const Misbehaviour &m);
    void clear();

    QList<QByteArray> targets() const;  // every request's target, in order of arrival

private:
    struct Route {
        bool fault = false;
        Misbehaviour m;
    };
    void serveConnection(int fd) override;
    Route routeFor(const QByteArray &target) const;

    QMap<QByteArray, Route> m_routes;
    QList<QByteArray> m_targets;
};

}  // namespace testsupport
