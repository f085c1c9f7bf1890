#pragma once
// A loopback HTTP server that takes its time: each target answers after a delay of its
// own (so that parallel requests come back out of order), may misbehave for its first
// attempts, and the server keeps what a test of a fetch engine needs to look at: when
// each request arrived and was answered, how many attempts each target saw, and how
// many requests it was answering at once.

#include "rawserver.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace testsupport {

struct PacedReply {
    enum class Kind {
        Body,          // the status and body, with a Content-Length
        Reset,         // the request is read, then the connection is reset
        CloseMidBody,  // headers and half the announced body, then an orderly close
        Empty,         // the connection is closed without a byte of answer
        Hang,          // nothing until the server goes
    };
    Kind kind = Kind::Body;
    int status = 200;
    QByteArray body;
    int delayMs = 0;          // before the answer (or the fault) begins
    int faultyAttempts = -1;  // a fault for this many attempts, then the body; -1: always
};

struct PacedArrival {
    QByteArray target;
    std::chrono::steady_clock::time_point arrived;   // the whole request head was read
    std::chrono::steady_clock::time_point answered;  // the answer (or the fault) is about to go out
    QByteArray cookie;                               // the request's Cookie header, empty when none
};

class PacedServer final : public RawServer {
public:
    PacedServer();
    ~PacedServer() override;

    // Matched on the whole target; "*" for every other one. Unknown targets get a 404.
    void route(const QByteArray &target, const PacedReply &reply);

    // More header lines for the answers of a target, each with its CR LF.
    void addHeaders(const QByteArray &target, const QByteArray &headers);
    // A request for the target whose Cookie header does not hold the cookie ("sid=1")
    // gets a 403 with the body "no cookie" instead of its answer.
    void requireCookie(const QByteArray &target, const QByteArray &cookie);
    int attempts(const QByteArray &target) const;
    QList<PacedArrival> arrivals() const;  // answered ones only, in order of answering
    QList<QByteArray> targets() const;     // every request's target, in order of arrival
    int mostAtOnce() const;                // the most requests being answered at one time
    int connectionCount() const;

private:
    void serveConnection(int fd) override;
    void accepted() override { ++m_connections; }

    QMap<QByteArray, PacedReply> m_routes;
    QMap<QByteArray, QByteArray> m_headers;
    QMap<QByteArray, QByteArray> m_cookies;
    QMap<QByteArray, int> m_attempts;
    QList<PacedArrival> m_arrivals;
    QList<QByteArray> m_targets;
    int m_connections = 0;
    int m_atOnce = 0;
    int m_mostAtOnce = 0;
};

}  // namespace testsupport
