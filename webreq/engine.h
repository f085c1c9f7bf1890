#pragma once
// The HTTP engine: every fetch goes through an Engine. Its configuration says which
// headers go out, whether cookies are kept, redirects followed and error statuses
// accepted; the engine owns the schemes allowed, the size limit, the connection pool,
// the mapping of transport errors to failures, the retries, the pause between requests
// and the waits with their wait hook.
//
// An engine fetches ahead: after expect(), up to `connections` of the announced
// addresses travel at once, and with one connection the next request is sent before
// get() hands back the reply before it, so that the caller's work on a reply overlaps
// the next round trip. All of it happens on the caller's thread, inside get().

#include "webreq/fetcher.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace webreq {

// How hard an engine may press on the network: what the [network] section of a
// settings file says (settingsfile/network.h reads it). An engine clamps each value
// into its range.
struct NetworkSettings {
    int connections = 1;  // 1..8: transfers of one engine in flight at once
    int retries = 2;      // 0..5: further attempts after a transport failure
    int pauseMs = 0;      // 0..10000: least time between the starts of two requests to one host

    static constexpr int kMinConnections = 1, kMinRetries = 0, kMinPauseMs = 0;
    static constexpr int kMaxConnections = 8;
    static constexpr int kMaxRetries = 5;
    static constexpr int kMaxPauseMs = 10000;

    bool operator==(const NetworkSettings &) const = default;
};

// Limits that hold for every request of the process. The defaults are what the
// programs use; tests shorten the time-outs.
struct Limits {
    std::chrono::milliseconds connectTimeout{60000};
    std::chrono::milliseconds idleTimeout{60000};  // a reply that sends nothing this long fails
    // A whole request, however lively, fails after this long: a server that trickles
    // an endless body must not hold a command for ever.
    std::chrono::milliseconds totalTimeout{120000};
    qint64 maxBodyBytes = 64LL * 1024 * 1024;
    long maxRedirects = 10;
};
Limits limits();
void setLimits(const Limits &l);

// Called on the fetching thread, about every waitHookInterval, while a get() on that
// thread waits for the network. A window installs one to keep painting and to take its
// close box while a fetch is under way; returning false abandons the fetch, which then
// fails with Failure::Abandoned. Each thread has its own hook; the default is none.
using WaitHook = std::function<bool()>;
void setWaitHook(WaitHook hook);

// Installs a wait hook on this thread for as long as it lives, then puts back the one
// it replaced. A window or a run holds one, so that no hook outlives its owner.
class ScopedWaitHook {
public:
    explicit ScopedWaitHook(WaitHook hook);
    ~ScopedWaitHook();
    ScopedWaitHook(const ScopedWaitHook &) = delete;
    ScopedWaitHook &operator=(const ScopedWaitHook &) = delete;

private:
    WaitHook m_previous;
};
constexpr std::chrono::milliseconds waitHookInterval{50};

// True for an address we are willing to fetch: http or https with a host.
bool isFetchable(const QString &url);

struct EngineConfig {
    enum class Addresses {
        Text,   // an address as typed or cut from a page: spaces and characters outside
                // ASCII are percent-encoded as UTF-8
        Bytes,  // each character is one byte (Latin-1) of an address in the page's own
                // code page; bytes up to space and from 0x7F up are percent-encoded as
                // they are, so GBK addresses reach the server as a browser sends them
    };
    Addresses addresses = Addresses::Text;
    QList<QByteArray> headers;  // "Name: value", sent with every request
    QByteArray userAgent;       // empty: no User-Agent header
    bool cookies = false;       // an in-memory cookie store of this engine alone (and then
                                // its own connections too, whatever sharedCache says)
    bool followRedirects = true;
    bool anyStatus = true;  // false: only 2xx is a body, others fail with Failure::Status
    // true: the connect, idle and total limits of webreq::limits(), read as each request
    // starts; false: no time-out of ours at all (a fetch waits for the server).
    bool timeLimits = true;
    // 0: webreq::limits().maxBodyBytes, read as each request starts.
    qint64 maxBodyBytes = 0;
    // true: connections and resolved names in the process-wide cache that every engine
    // of this kind uses; false: this engine's own connections, kept alive while it lives.
    bool sharedCache = true;
    bool noProxy = false;  // true: connect directly whatever the environment says
    QByteArray proxy;      // not empty: this proxy, whatever noProxy and the environment say
    bool http11 = false;   // true: always HTTP/1.1
    NetworkSettings network;

    // An engine of the tabbed kind, the browser's request object: no header of ours,
    // redirects followed up to limits().maxRedirects, every status a body (an error page
    // is a page), the limits of webreq::limits(), the shared connection and name cache.
    static EngineConfig tabbed(const NetworkSettings &network = {});
    // An engine that keeps a session, as a classic desktop HTTP client does: its three
    // headers over HTTP/1.1, its own cookie store and kept-alive connection, no proxy,
    // no redirects, 2xx only, no read time-out, and a body limit of its own.
    static EngineConfig session(const NetworkSettings &network = {});
    static constexpr qint64 kSessionMaxBody = qint64(64) * 1024 * 1024;
};

// An address in a page's own code page as it goes on the wire: bytes up to space and
// from DEL up percent-encoded as they are; everything else, "%" included, left alone
// (an address cut from a page may be encoded already). EngineConfig::Addresses::Bytes
// sends addresses this way.
QByteArray percentEncodedBytes(const QByteArray &address);

// Tests watch the engine's own timing here rather than at a server, whose threads the
// scheduler may run late: the function is called on the fetching thread each time an
// engine puts a request on its way (a retry too), with the address and the moment the
// [network] pause counts from. Process-wide; an empty function removes it.
using StartObserver = std::function<void(const QString &address, std::chrono::steady_clock::time_point started)>;
void setStartObserver(StartObserver observer);

class Engine final : public Fetcher {
public:
    explicit Engine(const EngineConfig &config = EngineConfig::tabbed());
    ~Engine() override;
    Engine(Engine &&) noexcept;
    Engine &operator=(Engine &&) noexcept;
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    static Engine tabbed(const NetworkSettings &network = {}) { return Engine(EngineConfig::tabbed(network)); }
    static Engine session(const NetworkSettings &network = {}) { return Engine(EngineConfig::session(network)); }

    // Blocks until the reply is in or the fetch failed (after its retries). A fault of
    // libcurl's (a handle it cannot make, an option it refuses) fails the fetch with
    // Failure::Other and libcurl's words; it is never passed over. While it
    // waits, the thread's wait hook has its turn about every waitHookInterval; when the
    // hook returns false every transfer of this engine is abandoned, the announced
    // addresses are forgotten, and this get() fails with Failure::Abandoned. The engine
    // stays usable. A get() made on this engine while it already waits (from inside the
    // wait hook) fails at once with Failure::Other.
    // An announced address asked for out of order drops the ones announced before it,
    // unfetched; one never announced is fetched at once, and the announced ones wait.
    Reply get(const QString &address) override;
    // Replaces the announced addresses. Transfers already made for a run of the old
    // ones that the new list begins with are kept; the rest are dropped unfetched.
    void expect(const QStringList &addresses) override;
    // For a caller that will not drive this engine for a while (a run suspended for
    // another): takes every transfer still under way off the wire, to go again at the
    // next get() or expect(), and keeps every reply already in, so that nothing that
    // came is fetched twice. The announced addresses stay announced.
    void suspend();

    const EngineConfig &config() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace webreq
