#pragma once
// The one fetch seam of the three programs: every collector asks a Fetcher for the
// body of an address and gets the bytes or a failure with its reason. No collector
// builds a request itself, so the window, the command-line collector and a test each
// plug in the fetcher they need.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace webreq {

// Why a fetch gave no body. Callers that only need "page or not" test Reply::ok;
// the kinds exist for retries, exit statuses and messages.
enum class Failure {
    None,
    BadAddress,  // empty, not http or https, or no host
    NoHost,      // the host name does not resolve
    Refused,     // nothing listens there
    Timeout,     // connect, idle or total time ran out
    Transport,   // reset, closed before the whole reply, or an empty reply
    TooLarge,    // the body passed the size limit
    Status,      // an HTTP status the fetcher does not accept (see its configuration)
    Abandoned,   // the caller gave up (window closing, run stopped)
    Other,
};

struct Reply {
    bool ok = false;
    QByteArray body;  // the whole body when ok
    long status = 0;  // the HTTP status, where an answer came
    Failure failure = Failure::None;
    QString reason;    // for people: what went wrong, with the address where it helps
    int attempts = 0;  // requests sent for it, retries included (0: refused before sending)

    static Reply success(QByteArray body, long status = 200)
    {
        Reply r;
        r.ok = true;
        r.body = std::move(body);
        r.status = status;
        return r;
    }
    static Reply failed(Failure why, QString reason, long status = 0)
    {
        Reply r;
        r.failure = why;
        r.reason = std::move(reason);
        r.status = status;
        return r;
    }
};

class Fetcher {
public:
    virtual ~Fetcher() = default;
    // GET of the address; blocks until the whole reply is in or the fetch failed.
    virtual Reply get(const QString &address) = 0;
    // The addresses the caller will get() next, in that order, as soon as it knows
    // them. A fetcher with several connections may start them now; one with a
    // single connection sends the next one while the caller is still busy with the
    // reply before. get() of an address never announced works as ever. The hint
    // never changes which addresses are fetched or what get() returns.
    virtual void expect(const QStringList &addresses) { (void)addresses; }
};

// A fetcher made of a function: tests and small adapters.
class FunctionFetcher final : public Fetcher {
public:
    using Function = std::function<Reply(const QString &address)>;
    explicit FunctionFetcher(Function f) : m_f(std::move(f)) {}
    Reply get(const QString &address) override { return m_f(address); }

private:
    Function m_f;
};

// Passes every call on to another fetcher and counts the fetches that failed: a
// collector that reads a failed page as an empty one (as the old tools did) still
// knows that its run missed a page.
class FailureCount final : public Fetcher {
public:
    explicit FailureCount(Fetcher &inner) : m_inner(inner) {}
    Reply get(const QString &address) override
    {
        Reply r = m_inner.get(address);
        if (!r.ok)
            ++m_failures;
        return r;
    }
    void expect(const QStringList &addresses) override { m_inner.expect(addresses); }
    int failures() const { return m_failures; }

private:
    Fetcher &m_inner;
    int m_failures = 0;
};

}  // namespace webreq
