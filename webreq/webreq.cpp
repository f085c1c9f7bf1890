#include "webreq.h"

#include <QStringDecoder>
#include <QUrl>

#include <curl/curl.h>

#include <QElapsedTimer>

#include <mutex>
#include <utility>
#include <vector>

namespace webreq {

namespace {

std::mutex g_limitsMutex;
Limits g_limits;

thread_local WaitHook t_waitHook;
thread_local bool t_inWaitHook = false;

// One connection cache (and name cache) for every request object of the process:
// the programs create a request object per fetch, and a run of fetches to one host
// must still travel over one connection.
class SharedCache {
public:
    static SharedCache &instance()
    {
        static SharedCache cache;
        return cache;
    }
    CURLSH *handle() const { return m_share; }

private:
    SharedCache()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_share = curl_share_init();
        curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &SharedCache::lock);
        curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &SharedCache::unlock);
        curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    // Never cleaned up: request objects may still be alive in static destructors,
    // and the process is ending anyway.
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
    CURLSH *m_share = nullptr;
    std::mutex m_locks[kLocks];
};

struct Sink {
    QByteArray *body;
    qint64 max;
    bool overflow = false;
};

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

}  // namespace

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

bool isFetchable(const QString &url)
{
    const QUrl u(url.trimmed(), QUrl::TolerantMode);
    if (!u.isValid() || u.host().isEmpty())
        return false;
    const QString scheme = u.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Request objects come and go with every fetch; their curl handles do not. A released
// handle waits in a small per-thread pool for the next request object, so a run of
// fetches pays for one handle set-up, not one per page.
namespace {
class HandlePool {
public:
    ~HandlePool()
    {
        for (CURL *c : m_free)
            curl_easy_cleanup(c);
        for (CURLM *m : m_freeMulti)
            curl_multi_cleanup(m);
    }
    // A request drives its transfer on a multi handle of its own, so that a request
    // made from inside the wait hook never steps the transfer that is waiting.
    CURLM *takeMulti()
    {
        if (m_freeMulti.empty())
            return curl_multi_init();
        CURLM *m = m_freeMulti.back();
        m_freeMulti.pop_back();
        return m;
    }
    void giveMulti(CURLM *m)
    {
        if (m_freeMulti.size() < kKept)
            m_freeMulti.push_back(m);
        else
            curl_multi_cleanup(m);
    }
    CURL *take()
    {
        if (m_free.empty())
            return curl_easy_init();
        CURL *c = m_free.back();
        m_free.pop_back();
        return c;
    }
    void give(CURL *c)
    {
        if (m_free.size() < kKept)
            m_free.push_back(c);
        else
            curl_easy_cleanup(c);
    }

private:
    static constexpr size_t kKept = 4;
    std::vector<CURL *> m_free;
    std::vector<CURLM *> m_freeMulti;
};

HandlePool &handlePool()
{
    thread_local HandlePool pool;
    return pool;
}
}  // namespace

namespace {

// Runs one transfer to its end on a pooled multi handle, giving the thread's wait hook
// its turn while the network keeps us waiting. *cancelled tells a request the hook gave up.
CURLcode perform(CURL *c, bool *cancelled)
{
    *cancelled = false;
    CURLM *m = handlePool().takeMulti();
    if (!m)
        return CURLE_OUT_OF_MEMORY;
    if (curl_multi_add_handle(m, c) != CURLM_OK) {
        handlePool().giveMulti(m);
        return CURLE_FAILED_INIT;
    }
    CURLcode result = CURLE_GOT_NOTHING;  // until curl reports the transfer done
    bool done = false;
    QElapsedTimer sinceHook;
    sinceHook.start();
    const auto interval = int(waitHookInterval.count());
    while (!done) {
        int running = 0;
        if (curl_multi_perform(m, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg *msg = curl_multi_info_read(m, &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == c) {
                result = msg->data.result;
                done = true;
            }
        }
        if (done || running == 0)
            break;
        curl_multi_poll(m, nullptr, 0, t_waitHook ? interval : 1000, nullptr);
        if (t_waitHook && !t_inWaitHook && sinceHook.elapsed() >= interval) {
            t_inWaitHook = true;
            const bool goOn = t_waitHook();
            t_inWaitHook = false;
            sinceHook.restart();
            if (!goOn) {
                *cancelled = true;
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
        }
    }
    curl_multi_remove_handle(m, c);
    handlePool().giveMulti(m);
    return result;
}

}  // namespace

struct XmlHttpRequest::Handle {
    CURL *curl = nullptr;
    Handle() : curl(handlePool().take()) {}
    ~Handle()
    {
        if (curl)
            handlePool().give(curl);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
};

XmlHttpRequest::XmlHttpRequest() = default;
XmlHttpRequest::~XmlHttpRequest() = default;
XmlHttpRequest::XmlHttpRequest(XmlHttpRequest &&) noexcept = default;
XmlHttpRequest &XmlHttpRequest::operator=(XmlHttpRequest &&) noexcept = default;

void XmlHttpRequest::open(const QString &method, const QString &url, bool, const QString &, const QString &)
{
    m_method = method;
    m_url = url;
    m_body.clear();
    m_error.clear();
    m_failure = Failure::None;
    m_status = 0;
    m_state = Opened;
}

bool XmlHttpRequest::send()
{
    if (m_state == Uninitialized) {
        m_error = QStringLiteral("send() before open()");
        m_failure = Failure::Other;
        return false;
    }
    m_body.clear();
    m_failure = Failure::None;
    m_status = 0;
    m_state = Opened;

    if (m_method.compare(QLatin1String("GET"), Qt::CaseInsensitive) != 0) {
        m_error = QStringLiteral("only GET requests are made");
        m_failure = Failure::Other;
        return false;
    }
    if (!isFetchable(m_url)) {
        m_error = QStringLiteral("not an http or https address: %1").arg(m_url);
        m_failure = Failure::BadAddress;
        return false;
    }
    // Addresses come from boxes and pages: let QUrl percent-encode spaces and
    // characters outside ASCII (as UTF-8, like the browser's request object did).
    const QByteArray encoded = QUrl(m_url.trimmed(), QUrl::TolerantMode).toEncoded();

    SharedCache &cache = SharedCache::instance();
    if (!m_handle)
        m_handle = std::make_unique<Handle>();
    CURL *c = m_handle->curl;
    if (!c) {
        m_error = QStringLiteral("no request handle");
        m_failure = Failure::Other;
        return false;
    }
    curl_easy_reset(c);

    const Limits lim = limits();
    Sink sink{&m_body, lim.maxBodyBytes};
    char detail[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(c, CURLOPT_SHARE, cache.handle());
    curl_easy_setopt(c, CURLOPT_URL, encoded.constData());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, lim.maxRedirects);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(lim.connectTimeout.count()));
    // A reply that delivers nothing for the idle time fails; a slow but live one does not.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, long(lim.idleTimeout.count() / 1000)));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(lim.totalTimeout.count()));
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(lim.maxBodyBytes));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    // Accept-Encoding stays unset: the body must arrive exactly as the server sent it.

    bool cancelled = false;
    const CURLcode rc = perform(c, &cancelled);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    if (rc != CURLE_OK) {
        m_body.clear();
        if (cancelled) {
            m_error = QStringLiteral("request abandoned");
            m_failure = Failure::Abandoned;
        } else if (sink.overflow || rc == CURLE_FILESIZE_EXCEEDED) {
            m_error = QStringLiteral("reply larger than %1 bytes").arg(lim.maxBodyBytes);
            m_failure = Failure::TooLarge;
        } else {
            m_error = curlFailure(rc, detail);
            m_failure = failureKind(rc);
        }
        return false;
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &m_status);
    m_state = Completed;
    return true;
}

std::optional<QByteArray> fetchBody(const QString &url, QString *error)
{
    XmlHttpRequest req;
    req.open(QStringLiteral("GET"), url, false);
    if (!req.send()) {
        if (error)
            *error = req.errorText();
        return std::nullopt;
    }
    return req.responseBody();
}

Reply RequestFetcher::get(const QString &address)
{
    XmlHttpRequest req;
    req.open(QStringLiteral("GET"), address, false);
    if (!req.send())
        return Reply::failed(req.failure(), QStringLiteral("%1: %2").arg(address, req.errorText()));
    return Reply::success(req.responseBody(), req.status());
}

std::optional<QString> TransferControl::openUrl(const QString &url, QString *error) const
{
    const std::optional<QByteArray> body = fetchBody(url, error);
    if (!body)
        return std::nullopt;
    return decodeCp936(*body);
}

std::optional<QString> decode(const QByteArray &body, const QString &charset)
{
    const QString name = charset.trimmed().toLower();
    if (name == QLatin1String("utf-8") || name == QLatin1String("utf8")) {
        QStringDecoder d(QStringDecoder::Utf8);
        return QString(d(body));
    }
    // ICU's "GB2312" is the narrow EUC-CN table; Windows reads the name as code page 936.
    if (name == QLatin1String("gb2312") || name == QLatin1String("gbk") || name == QLatin1String("cp936")
        || name == QLatin1String("windows-936"))
        return decodeCp936(body);
    return std::nullopt;
}

QString decodeCp936(const QByteArray &bytes)
{
    QStringDecoder d("CP936");
    return d(bytes);
}

}  // namespace webreq
