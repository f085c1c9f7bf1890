#include "webreq/engine.h"

#include "webreq/curl.h"

#include <QElapsedTimer>
#include <QHash>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace webreq {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::mutex g_limitsMutex;
Limits g_limits;

thread_local WaitHook t_waitHook;
thread_local bool t_inWaitHook = false;
// When the hook last had its turn on this thread. Kept across fetches: in a run of
// replies that each take less than the interval, the window still paints about every
// interval, while the next request is on its way.
thread_local std::optional<Clock::time_point> t_lastTurn;

std::mutex g_startObserverMutex;
StartObserver g_startObserver;

void tellStart(const QString &address, Clock::time_point started)
{
    StartObserver observer;
    {
        const std::lock_guard lock(g_startObserverMutex);
        if (!g_startObserver)
            return;
        observer = g_startObserver;
    }
    observer(address, started);
}

// One connection cache (and name cache) for every engine of the tabbed kind in the
// process: a caller may make an engine per fetch, and a run of fetches to one host must
// still travel over one connection.
class SharedCache {
public:
    static SharedCache &instance()
    {
        static SharedCache *cache = new SharedCache;  // see the destructor
        return *cache;
    }
    // Throws the fault that kept the cache from being set up.
    CURLSH *handle() const
    {
        if (!m_share)
            throw curl::Error(m_fault);
        return m_share->get();
    }

private:
    SharedCache()
    {
        try {
            curl::initialise();
            curl::Share share;
            share.setOption(CURLSHOPT_LOCKFUNC, &SharedCache::lock);
            share.setOption(CURLSHOPT_UNLOCKFUNC, &SharedCache::unlock);
            share.setOption(CURLSHOPT_USERDATA, static_cast<void *>(this));
            share.share(CURL_LOCK_DATA_CONNECT);
            share.share(CURL_LOCK_DATA_DNS);
            m_share.emplace(std::move(share));
        } catch (const curl::Error &e) {
            m_fault = QStringLiteral("the shared connection cache could not be set up: ") + e.text();
        }
    }
    // Never destroyed: engines may still be alive in static and thread-local
    // destructors, and the process is ending anyway.
    ~SharedCache() = default;

    static void lock(CURL *, curl_lock_data data, curl_lock_access, void *self)
    {
        static_cast<SharedCache *>(self)->m_locks[data % kLocks].lock();
    }
    static void unlock(CURL *, curl_lock_data data, void *self)
    {
        static_cast<SharedCache *>(self)->m_locks[data % kLocks].unlock();
    }

    static constexpr int kLocks = CURL_LOCK_DATA_LAST;
    std::optional<curl::Share> m_share;
    QString m_fault;
    std::mutex m_locks[kLocks];
};

struct Sink {
    QByteArray *body = nullptr;
    qint64 max = 0;
    bool overflow = false;
    qint64 headerBytes = 0;       // of the answer under way
    bool headerOverflow = false;  // its headers passed kMostHeaderBytes
    bool setsCookie = false;      // an answer of this attempt set a cookie
};

// The most header bytes of one answer, below libcurl's own limit (300 KiB), so that
// headers that large are our failure, told as too large, and not a broken
// connection to try again.
constexpr qint64 kMostHeaderBytes = 256 * 1024;

size_t readHeader(char *data, size_t size, size_t count, void *userdata)
{
    auto *sink = static_cast<Sink *>(userdata);
    const size_t n = size * count;
    const QByteArrayView line(data, qsizetype(n));
    if (line.startsWith("HTTP/"))
        sink->headerBytes = 0;  // a new answer: after a redirect, or after a 100 Continue
    sink->headerBytes += qint64(n);
    if (sink->headerBytes > kMostHeaderBytes) {
        sink->headerOverflow = true;
        return 0;  // makes curl stop with a write error
    }
    constexpr QByteArrayView setCookie("set-cookie:");
    if (line.size() >= setCookie.size() && line.first(setCookie.size()).compare(setCookie, Qt::CaseInsensitive) == 0)
        sink->setsCookie = true;
    return n;
}

size_t writeBody(char *data, size_t size, size_t count, void *userdata)
{
    auto *sink = static_cast<Sink *>(userdata);
    const size_t n = size * count;
    if (sink->body->size() + qint64(n) > sink->max) {
        sink->overflow = true;
        return 0;  // makes curl stop with a write error
    }
    sink->body->append(data, qsizetype(n));
    return n;
}

// The one place where curl's codes become our failure kinds.
Failure failureKind(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return Failure::None;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return Failure::BadAddress;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return Failure::NoHost;
    case CURLE_COULDNT_CONNECT:
        return Failure::Refused;
    case CURLE_OPERATION_TIMEDOUT:
        return Failure::Timeout;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return Failure::Transport;
    case CURLE_FILESIZE_EXCEEDED:
#if LIBCURL_VERSION_NUM >= 0x080600
    case CURLE_TOO_LARGE:
#endif
        return Failure::TooLarge;
    case CURLE_ABORTED_BY_CALLBACK:
        return Failure::Abandoned;
    default:
        return Failure::Other;
    }
}

QString curlFailure(CURLcode code, const char *detail)
{
    QString text = QString::fromUtf8(curl_easy_strerror(code));
    if (detail && *detail)
        text += QStringLiteral(": ") + QString::fromUtf8(detail);
    return text;
}

// The wait before attempt number `attempt` (2 for the first retry): 0.5 s, then
// twice as long each time.
milliseconds retryDelay(int attempt)
{
    return milliseconds(500) * (1 << std::clamp(attempt - 2, 0, 10));
}

// When the last request to each host started, for the pause: one table for the whole
// process, so that the pause holds between the requests of every engine (two clients of
// one program, a run inside another run's yield), on whatever thread they fetch. A
// host is its name and port.
class HostStarts {
public:
    static HostStarts &instance()
    {
        static HostStarts *starts = new HostStarts;  // never destroyed, like the shared cache
        return *starts;
    }
    std::optional<Clock::time_point> last(const QString &host) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_last.constFind(host);
        if (it == m_last.cend())
            return std::nullopt;
        return *it;
    }
    void started(const QString &host, Clock::time_point at)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_last.find(host);
        if (it == m_last.end())
            m_last.insert(host, at);
        else
            *it = std::max(*it, at);
    }

private:
    mutable std::mutex m_mutex;
    QHash<QString, Clock::time_point> m_last;
};

int elapsedMs(Clock::time_point from, Clock::time_point to)
{
    return int(std::chrono::duration_cast<milliseconds>(to - from).count());
}

}  // namespace

namespace {

bool fetchable(const QUrl &u)
{
    if (!u.isValid() || u.host().isEmpty())
        return false;
    const QString scheme = u.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

}  // namespace

bool isFetchable(const QString &url)
{
    return fetchable(QUrl(url.trimmed(), QUrl::TolerantMode));
}

Limits limits()
{
    std::lock_guard lock(g_limitsMutex);
    return g_limits;
}

void setLimits(const Limits &l)
{
    std::lock_guard lock(g_limitsMutex);
    g_limits = l;
}

void setWaitHook(WaitHook hook)
{
    t_waitHook = std::move(hook);
}

ScopedWaitHook::ScopedWaitHook(WaitHook hook) : m_previous(std::exchange(t_waitHook, std::move(hook))) {}

ScopedWaitHook::~ScopedWaitHook()
{
    t_waitHook = std::move(m_previous);
}

EngineConfig EngineConfig::tabbed(const NetworkSettings &network)
{
    EngineConfig c;
    c.network = network;
    return c;
}

EngineConfig EngineConfig::session(const NetworkSettings &network)
{
    EngineConfig c;
    c.addresses = Addresses::Bytes;
    c.headers = {"Accept: text/html, */*", "Content-Type: text/html"};
    c.userAgent = "Mozilla/3.0 (compatible; Indy Library)";
    c.cookies = true;
    c.followRedirects = false;
    c.anyStatus = false;
    c.timeLimits = false;
    c.maxBodyBytes = kSessionMaxBody;
    c.sharedCache = false;
    c.noProxy = true;
    c.http11 = true;
    c.network = network;
    return c;
}

// One address on its way: announced by expect(), or asked for by get().
struct Transfer {
    enum class State { Waiting, Running, Done };
    QString address;
    // url, host and the verdict on the address wait until the transfer comes near the
    // front (Impl::prepare): checking thousands of announced addresses at once would
    // hold back the first request.
    bool prepared = false;
    QByteArray url;  // as sent
    QString host;    // name and port, for the pause
    State state = State::Waiting;
    Clock::time_point notBefore{};  // a retry's earliest start
    int attempts = 0;
    std::optional<curl::Easy> easy;  // while it runs
    QByteArray body;
    Sink sink;
    char detail[CURL_ERROR_SIZE] = {};
    Reply reply;
};

struct Engine::Impl {
    EngineConfig config;
    // Why this engine cannot fetch at all (libcurl gave it no handle, or its handle
    // failed): every fetch fails with it. Empty while all is well.
    QString fault;
    // Declared before the easy handles below, so that these outlive them.
    std::optional<curl::Multi> multi;
    std::optional<curl::Share> share;  // this engine's own cookies and names, when not shared
    curl::HeaderList headers;
    std::vector<curl::Easy> spare;
    // The transfer get() waits for at the front, then the announced addresses in order.
    std::deque<std::unique_ptr<Transfer>> queue;
    int running = 0;
    bool busy = false;
    // A reply of this engine set a cookie: from then on a request starts only once
    // every reply before it is in, so that it carries all their cookies.
    bool inTurn = false;

    explicit Impl(const EngineConfig &c) : config(c)
    {
        config.network.connections = std::clamp(config.network.connections, NetworkSettings::kMinConnections,
                                                NetworkSettings::kMaxConnections);
        config.network.retries
            = std::clamp(config.network.retries, NetworkSettings::kMinRetries, NetworkSettings::kMaxRetries);
        config.network.pauseMs
            = std::clamp(config.network.pauseMs, NetworkSettings::kMinPauseMs, NetworkSettings::kMaxPauseMs);
        try {
            curl::initialise();
            multi.emplace();
            // Left to itself libcurl keeps four idle connections per transfer under way,
            // so the tail of a burst of pages would close the connections the next burst
            // needs. Room for every connection in flight, to two hosts (list and episodes).
            multi->keepIdleConnections(std::max(4L, 2L * config.network.connections));
            // The cookie store lives in the engine's own share, so that every handle of the
            // engine sees it. A handle takes one share only, so an engine that keeps cookies
            // keeps its own connections.
            if (!config.sharedCache || config.cookies) {
                share.emplace();
                share->share(CURL_LOCK_DATA_COOKIE);
                share->share(CURL_LOCK_DATA_DNS);
            }
            for (const QByteArray &h : config.headers)
                headers.append(h);
        } catch (const curl::Error &e) {
            fault = e.text();
        }
    }
    // The members then go in the right order by themselves: the transfers' and the spare
    // easy handles first, then the headers, the share and the multi handle they used.
    ~Impl()
    {
        for (auto &t : queue)
            stop(*t);
    }
    Impl(const Impl &) = delete;
    Impl &operator=(const Impl &) = delete;

    // Only the first few announced addresses may travel ahead, so that a slow reply at
    // the front holds at most this many finished bodies behind it.
    size_t window() const { return size_t(2 * config.network.connections); }

    std::unique_ptr<Transfer> make(const QString &address) const
    {
        auto t = std::make_unique<Transfer>();
        t->address = address;
        return t;
    }

    // Checks the address of t and works out what goes on the wire, once.
    void prepare(Transfer &t) const
    {
        if (t.prepared)
            return;
        t.prepared = true;
        // One parse serves the check, the encoding and the host. The Bytes form is
        // ASCII without spaces, so it parses as isFetchable() and QUrl::fromEncoded()
        // would parse it; the Text form is encoded from the very QUrl isFetchable()
        // would check, and parsing that encoding again gives the same host.
        QUrl parsed;
        bool ok = false;
        if (config.addresses == EngineConfig::Addresses::Bytes) {
            t.url = percentEncodedBytes(t.address.toLatin1());
            parsed = QUrl(QString::fromLatin1(t.url), QUrl::TolerantMode);
            ok = fetchable(parsed);
        } else {
            // Addresses come from boxes and pages: QUrl percent-encodes spaces and
            // characters outside ASCII (as UTF-8, like the browser's request object).
            parsed = QUrl(t.address.trimmed(), QUrl::TolerantMode);
            ok = fetchable(parsed);
            if (ok)
                t.url = parsed.toEncoded();
        }
        if (!ok || t.url.isEmpty()) {
            t.state = Transfer::State::Done;
            t.reply
                = Reply::failed(Failure::BadAddress, QStringLiteral("not an http or https address: %1").arg(t.address));
            return;
        }
        t.host = parsed.host().toLower() + u':'
            + QString::number(parsed.port(parsed.scheme() == QLatin1String("https") ? 443 : 80));
    }

    // Prepares the transfers that pump() may start.
    void prepareWindow()
    {
        const size_t n = std::min(queue.size(), window());
        for (size_t i = 0; i < n; ++i)
            prepare(*queue[i]);
    }

    // Keeps a handle whose transfer has ended for the next one. A handle that will not
    // let go of the ended transfer is not kept.
    void release(curl::Easy c)
    {
        try {
            // Nothing of the finished transfer stays reachable from the idle handle.
            c.setOption(CURLOPT_ERRORBUFFER, nullptr);
            c.setOption(CURLOPT_WRITEDATA, nullptr);
            c.setOption(CURLOPT_HEADERDATA, nullptr);
        } catch (const curl::Error &) {
            return;  // cleaned up here, with whatever it still points to
        }
        if (spare.size() <= size_t(config.network.connections))
            spare.push_back(std::move(c));
    }

    // Takes a running transfer off the wire, unfinished.
    void stop(Transfer &t)
    {
        if (t.state != Transfer::State::Running)
            return;
        // Taken out of the multi handle before it is cleaned up: only so does libcurl
        // close a connection half-way through a reply rather than keep it for the next
        // request (a bare clean-up first detaches the connection and leaves it in the
        // cache). Should libcurl refuse, no later fetch of this engine trusts that
        // cache: each fails with the text.
        try {
            multi->remove(*t.easy);
        } catch (const curl::Error &e) {
            fault = e.text();
        }
        discard(t);
    }

    // The handle of a transfer out of the multi handle goes, not to be used again.
    void discard(Transfer &t)
    {
        t.easy.reset();
        --running;
        t.state = Transfer::State::Waiting;
    }

    // fresh: the handle serves its first request.
    void configure(Transfer &t, curl::Easy &c, bool fresh) const
    {
        // No curl_easy_reset: a handle only ever serves this engine, whose configuration
        // never changes, and every option that differs between requests is set below.
        // (A reset also loses the cookie engine's pending file list without freeing it.)
        // So what follows from the configuration alone is set once, on a fresh handle:
        // a handle keeps its options from one transfer to the next.
        if (fresh) {
            c.setOption(CURLOPT_SHARE, share ? share->get() : SharedCache::instance().handle());
            c.setOption(CURLOPT_HTTPGET, 1L);
            c.setOption(CURLOPT_PROTOCOLS_STR, "http,https");
            c.setOption(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            c.setOption(CURLOPT_FOLLOWLOCATION, config.followRedirects ? 1L : 0L);
            c.setOption(CURLOPT_NOSIGNAL, 1L);
            c.setOption(CURLOPT_WRITEFUNCTION, &writeBody);
            c.setOption(CURLOPT_HEADERFUNCTION, &readHeader);
            // Accept-Encoding stays unset: the body must arrive exactly as the server sent it.
            if (!config.userAgent.isEmpty())
                c.setOption(CURLOPT_USERAGENT, config.userAgent.constData());
            if (headers.get())
                c.setOption(CURLOPT_HTTPHEADER, headers.get());
            // Switches the cookie engine on, once: the handle keeps it on, and each setting
            // would queue another (empty) cookie file for the next transfer to read.
            if (config.cookies)
                c.setOption(CURLOPT_COOKIEFILE, "");
            if (!config.proxy.isEmpty())
                c.setOption(CURLOPT_PROXY, config.proxy.constData());
            else if (config.noProxy)
                c.setOption(CURLOPT_PROXY, "");
            if (config.http11)
                c.setOption(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        }
        // The limits are read as each request starts.
        const Limits lim = limits();
        c.setOption(CURLOPT_URL, t.url.constData());
        c.setOption(CURLOPT_MAXREDIRS, lim.maxRedirects);
        if (config.timeLimits) {
            c.setOption(CURLOPT_CONNECTTIMEOUT_MS, long(lim.connectTimeout.count()));
            // A reply that delivers nothing for the idle time fails; a slow but live one does not.
            c.setOption(CURLOPT_LOW_SPEED_LIMIT, 1L);
            c.setOption(CURLOPT_LOW_SPEED_TIME, std::max(1L, long(lim.idleTimeout.count() / 1000)));
            c.setOption(CURLOPT_TIMEOUT_MS, long(lim.totalTimeout.count()));
        }
        const qint64 maxBody = config.maxBodyBytes > 0 ? config.maxBodyBytes : lim.maxBodyBytes;
        t.body.clear();
        t.sink = Sink();
        t.sink.body = &t.body;
        t.sink.max = maxBody;
        t.detail[0] = '\0';
        c.setOption(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBody));
        c.setOption(CURLOPT_WRITEDATA, static_cast<void *>(&t.sink));
        c.setOption(CURLOPT_HEADERDATA, static_cast<void *>(&t.sink));
        c.setOption(CURLOPT_ERRORBUFFER, static_cast<char *>(t.detail));
    }

    void start(Transfer &t, Clock::time_point now)
    {
        if (!fault.isEmpty()) {
            done(t, Reply::failed(Failure::Other, fault));
            return;
        }
        std::optional<curl::Easy> c;
        bool fresh = false;
        try {
            if (!spare.empty()) {
                c.emplace(std::move(spare.back()));
                spare.pop_back();
            } else {
                c.emplace();
                fresh = true;
            }
        } catch (const curl::Error &e) {
            done(t, Reply::failed(Failure::Other, e.text()));
            return;
        }
        try {
            configure(t, *c, fresh);
        } catch (const curl::Error &e) {
            // The handle goes with the option it refused; the next request gets a new one.
            done(t, Reply::failed(Failure::Other, QStringLiteral("the request could not be set up: ") + e.text()));
            return;
        }
        try {
            multi->add(*c);
        } catch (const curl::Error &) {
            release(std::move(*c));
            done(t, Reply::failed(Failure::Other, QStringLiteral("the request could not be started")));
            return;
        }
        t.easy = std::move(c);
        t.state = Transfer::State::Running;
        ++t.attempts;
        ++running;
        HostStarts::instance().started(t.host, now);
        tellStart(t.address, now);
    }

    // The reply's reason is the failure's own text; get() puts the address before it.
    void done(Transfer &t, Reply reply)
    {
        t.state = Transfer::State::Done;
        t.reply = std::move(reply);
        t.reply.attempts = t.attempts;
    }

    // A fault of libcurl's ends the transfer: its handle is not used again.
    void fail(Transfer &t, const QString &text)
    {
        stop(t);
        t.body.clear();
        done(t, Reply::failed(Failure::Other, text));
    }

    // The multi handle failed: this engine fetches nothing more.
    void broke(const QString &text)
    {
        fault = text;
        for (auto &t : queue) {
            prepare(*t);  // a bad address keeps its own failure
            if (t->state != Transfer::State::Done)
                fail(*t, text);
        }
    }

    // When the transfer may start as far as its retry wait and the host's pause go.
    Clock::time_point earliestStart(const Transfer &t) const
    {
        Clock::time_point at = t.notBefore;
        if (config.network.pauseMs > 0) {
            if (const std::optional<Clock::time_point> last = HostStarts::instance().last(t.host))
                at = std::max(at, *last + milliseconds(config.network.pauseMs));
        }
        return at;
    }

    // Starts what may start now: front first, within the window, up to the connections.
    void pump()
    {
        const Clock::time_point now = Clock::now();
        const size_t n = std::min(queue.size(), window());
        for (size_t i = 0; i < n && running < config.network.connections; ++i) {
            Transfer &t = *queue[i];
            prepare(t);
            if (t.state == Transfer::State::Waiting && earliestStart(t) <= now && !waitsItsTurn(i))
                start(t, now);
        }
    }

    // True when queue[i] must wait for a reply before it, for that reply's cookies.
    bool waitsItsTurn(size_t i) const
    {
        if (!inTurn)
            return false;
        for (size_t j = 0; j < i; ++j)
            if (queue[j]->state != Transfer::State::Done)
                return true;
        return false;
    }

    // The reply of t set a cookie: every request after it that went out without that
    // cookie goes again, and the engine fetches in turn from now on.
    void cookieSet(const Transfer &t)
    {
        inTurn = true;
        // The transfers not prepared yet, all after t, are Waiting.
        bool after = false;
        for (auto &u : queue) {
            if (!u->prepared)
                break;
            if (u.get() == &t) {
                after = true;
                continue;
            }
            if (!after || u->state == Transfer::State::Waiting)
                continue;
            // An address refused before sending never went out without the cookie, and
            // stays refused with its own reason.
            if (u->state == Transfer::State::Done && u->reply.failure == Failure::BadAddress && u->reply.attempts == 0)
                continue;
            if (u->state == Transfer::State::Running) {
                stop(*u);
                --u->attempts;  // that one is not counted: it never comes back
            } else {
                u->attempts = 0;
                u->reply = Reply();
                u->state = Transfer::State::Waiting;
            }
            u->notBefore = {};
        }
    }

    // How long until pump() may start something that waits for its time; nullopt when
    // nothing waits for a time, or every connection is busy.
    std::optional<int> untilNextStart()
    {
        if (running >= config.network.connections)
            return std::nullopt;
        prepareWindow();
        std::optional<Clock::time_point> next;
        const size_t n = std::min(queue.size(), window());
        for (size_t i = 0; i < n; ++i) {
            const Transfer &t = *queue[i];
            if (t.state != Transfer::State::Waiting)
                continue;
            const Clock::time_point at = earliestStart(t);
            if (!next || at < *next)
                next = at;
        }
        if (!next)
            return std::nullopt;
        return std::max(0, elapsedMs(Clock::now(), *next) + 1);
    }

    void finish(Transfer &t, CURLcode code)
    {
        try {
            multi->remove(*t.easy);
        } catch (const curl::Error &e) {
            fault = e.text();
            discard(t);
            done(t, Reply::failed(Failure::Other, e.text()));
            return;
        }
        long status = 0;
        try {
            status = t.easy->responseCode();
        } catch (const curl::Error &e) {
            discard(t);
            t.body.clear();
            done(t, Reply::failed(Failure::Other, e.text()));
            return;
        }
        --running;
        const bool overflow = t.sink.overflow;
        const bool headerOverflow = t.sink.headerOverflow;
        // The error buffer stays t's own once the handle lets go of it: its words are
        // read only for a failure that needs them.
        release(std::move(*t.easy));
        t.easy.reset();
        if (config.cookies && t.sink.setsCookie)
            cookieSet(t);
        if (headerOverflow) {
            t.body.clear();
            done(t,
                 Reply::failed(Failure::TooLarge,
                               QStringLiteral("reply headers larger than %1 bytes").arg(kMostHeaderBytes), status));
            return;
        }
        if (code == CURLE_OK) {
            if (!config.anyStatus && (status < 200 || status > 299)) {
                done(t, Reply::failed(Failure::Status, QStringLiteral("HTTP status %1").arg(status), status));
                return;
            }
            done(t, Reply::success(std::exchange(t.body, QByteArray()), status));
            return;
        }
        t.body.clear();
        if (overflow || code == CURLE_FILESIZE_EXCEEDED) {
            done(
                t,
                Reply::failed(Failure::TooLarge, QStringLiteral("reply larger than %1 bytes").arg(t.sink.max), status));
            return;
        }
        const Failure kind = failureKind(code);
        // Only a connection that broke is worth another go: a refusal, a missing host,
        // a time-out or an answer would come out the same, and would only multiply
        // the time a dead site costs.
        if (kind == Failure::Transport && t.attempts <= config.network.retries) {
            t.state = Transfer::State::Waiting;
            t.notBefore = Clock::now() + retryDelay(t.attempts + 1);
            return;
        }
        done(t, Reply::failed(kind, curlFailure(code, t.detail), status));
    }

    Transfer *transferOf(CURL *handle) const
    {
        // Only a prepared transfer ever runs, and those come first.
        for (const auto &t : queue) {
            if (!t->prepared)
                break;
            if (t->easy && t->easy->get() == handle)
                return t.get();
        }
        return nullptr;
    }

    // Steps every transfer once; true when one of them ended.
    bool step()
    {
        if (!multi || !fault.isEmpty())
            return false;
        try {
            multi->perform();
        } catch (const curl::Error &e) {
            broke(e.text());
            return true;
        }
        bool ended = false;
        while (CURLMsg *msg = multi->nextMessage()) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            if (Transfer *t = transferOf(msg->easy_handle)) {
                finish(*t, msg->data.result);
                ended = true;
            }
        }
        return ended;
    }

    // Waits for activity on the transfers, or for the time given.
    void poll(int timeoutMs)
    {
        if (!multi || !fault.isEmpty())
            return;
        try {
            multi->poll(timeoutMs);
        } catch (const curl::Error &e) {
            broke(e.text());
        }
    }

    // Runs the engine until the front transfer is done. False when the wait hook gave up.
    bool waitForFront()
    {
        Transfer &front = *queue.front();
        prepare(front);
        if (!t_lastTurn)
            t_lastTurn = Clock::now();
        const int interval = int(waitHookInterval.count());
        while (front.state != Transfer::State::Done) {
            pump();
            const bool ended = step();
            if (front.state == Transfer::State::Done)
                break;
            if (!ended) {
                const bool hook = t_waitHook && !t_inWaitHook;
                int wait = hook ? std::clamp(interval - elapsedMs(*t_lastTurn, Clock::now()), 0, interval) : 1000;
                if (const std::optional<int> next = untilNextStart())
                    wait = std::min(wait, *next);
                if (running > 0 || wait > 0)
                    poll(wait);
            }
            if (t_waitHook && !t_inWaitHook && elapsedMs(*t_lastTurn, Clock::now()) >= interval) {
                t_inWaitHook = true;
                const bool goOn = t_waitHook();
                t_inWaitHook = false;
                t_lastTurn = Clock::now();
                if (!goOn)
                    return false;
            }
        }
        return true;
    }

    // Starts what may start and steps it until its request is on the wire, so that it
    // travels while the caller works on the reply it has. Bounded: a connection still
    // being set up goes on in the next wait.
    // The transfers of the window not yet looked at are prepared then, while the
    // server answers.
    void sendAhead()
    {
        pump();
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            step();
            bool unsent = false;
            // The running transfers are few, and all near the front.
            int unseen = running;
            for (size_t i = 0; i < queue.size() && unseen > 0; ++i) {
                Transfer &t = *queue[i];
                if (t.state != Transfer::State::Running)
                    continue;
                --unseen;
                try {
                    unsent = unsent || t.easy->requestSize() == 0;
                } catch (const curl::Error &e) {
                    fail(t, e.text());
                }
            }
            if (!unsent || clock.elapsed() >= 5)
                break;
            poll(1);
        }
        prepareWindow();
    }

    void abandonAll()
    {
        for (auto &t : queue)
            stop(*t);
        queue.clear();
    }
};

Engine::Engine(const EngineConfig &config) : m(std::make_unique<Impl>(config)) {}
Engine::~Engine() = default;
Engine::Engine(Engine &&) noexcept = default;
Engine &Engine::operator=(Engine &&) noexcept = default;

const EngineConfig &Engine::config() const
{
    static const EngineConfig none;
    return m ? m->config : none;
}

Reply Engine::get(const QString &address)
{
    auto fail = [&](Failure why, const QString &what) {
        return Reply::failed(why, QStringLiteral("%1: %2").arg(address, what));
    };
    if (!m)
        return fail(Failure::Other, QStringLiteral("no fetch engine"));
    if (m->busy)
        return fail(Failure::Other, QStringLiteral("fetch made while the same fetcher waits"));
    m->busy = true;
    struct Unbusy {
        bool &b;
        ~Unbusy() { b = false; }
    } unbusy{m->busy};

    auto &queue = m->queue;
    const auto it = std::find_if(queue.begin(), queue.end(), [&](const auto &t) { return t->address == address; });
    if (it != queue.end()) {
        // Asked out of order: what was announced before it will not be asked for.
        for (auto drop = queue.begin(); drop != it; ++drop)
            m->stop(**drop);
        queue.erase(queue.begin(), it);
    } else {
        queue.push_front(m->make(address));
        m->prepare(*queue.front());
    }
    if (!m->waitForFront()) {
        m->abandonAll();
        return fail(Failure::Abandoned, QStringLiteral("request abandoned"));
    }
    std::unique_ptr<Transfer> front = std::move(queue.front());
    queue.pop_front();
    m->sendAhead();
    Reply r = std::move(front->reply);
    if (!r.ok)
        r.reason = QStringLiteral("%1: %2").arg(address, r.reason);
    return r;
}

void Engine::expect(const QStringList &addresses)
{
    if (!m || m->busy)
        return;
    auto &queue = m->queue;
    size_t keep = 0;
    while (keep < queue.size() && keep < size_t(addresses.size()) && queue[keep]->address == addresses[qsizetype(keep)])
        ++keep;
    for (size_t i = keep; i < queue.size(); ++i)
        m->stop(*queue[i]);
    queue.erase(queue.begin() + qsizetype(keep), queue.end());
    for (qsizetype i = qsizetype(keep); i < addresses.size(); ++i)
        queue.push_back(m->make(addresses[i]));
    m->sendAhead();
}

void Engine::suspend()
{
    if (!m || m->busy)
        return;
    // Whatever has come in by now is kept: one turn of the engine takes in the replies
    // waiting at their sockets.
    while (m->running > 0 && m->step()) {}
    for (auto &t : m->queue) {
        if (!t->prepared)
            break;  // and neither is any after it
        if (t->state == Transfer::State::Running) {
            m->stop(*t);
            --t->attempts;  // sent again when the caller comes back, as the same attempt
        }
    }
}

void setStartObserver(StartObserver observer)
{
    const std::lock_guard lock(g_startObserverMutex);
    g_startObserver = std::move(observer);
}

QByteArray percentEncodedBytes(const QByteArray &address)
{
    static const char hex[] = "0123456789ABCDEF";
    auto encoded = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b <= 0x20 || b >= 0x7F;
    };
    // Most addresses need nothing: they are shared as they are. The others are written
    // into a buffer of their final size, without a check per byte.
    const qsizetype escapes = std::count_if(address.begin(), address.end(), encoded);
    if (escapes == 0 && !address.isNull())
        return address;
    QByteArray out(address.size() + 2 * escapes, Qt::Uninitialized);
    char *to = out.data();
    for (char c : address) {
        if (encoded(c)) {
            const auto b = static_cast<unsigned char>(c);
            *to++ = '%';
            *to++ = hex[b >> 4];
            *to++ = hex[b & 0x0F];
        } else {
            *to++ = c;
        }
    }
    return out;
}

}  // namespace webreq
