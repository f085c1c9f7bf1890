#include "flvpicker/httpclient.h"

#include "flvpicker/address.h"

#include <curl/curl.h>

#include <mutex>

namespace flv {

namespace {

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL *h) const { curl_easy_cleanup(h); }
};
struct ListDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

struct Sink {
    QByteArray body;
    bool tooLarge = false;
};

size_t writeBody(char *data, size_t size, size_t count, void *userdata)
{
    auto *sink = static_cast<Sink *>(userdata);
    const size_t n = size * count;
    if (sink->body.size() + qsizetype(n) > HttpClient::kMaxBody) {
        sink->tooLarge = true;
        return 0;  // makes curl abort the transfer
    }
    sink->body.append(data, qsizetype(n));
    return n;
}

webreq::Failure failureOf(CURLcode code)
{
    switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return webreq::Failure::BadAddress;
    case CURLE_COULDNT_RESOLVE_HOST:
        return webreq::Failure::NoHost;
    case CURLE_COULDNT_CONNECT:
        return webreq::Failure::Refused;
    case CURLE_OPERATION_TIMEDOUT:
        return webreq::Failure::Timeout;
    case CURLE_FILESIZE_EXCEEDED:
        return webreq::Failure::TooLarge;
    default:
        return webreq::Failure::Transport;
    }
}

// The one place where curl's outcome becomes a page or a failed fetch.
webreq::Reply outcome(CURLcode code, long status, Sink &sink, const QString &address)
{
    if (sink.tooLarge)
        return webreq::Reply::failed(webreq::Failure::TooLarge, QStringLiteral("%1: the body is too large").arg(address));
    if (code != CURLE_OK)
        return webreq::Reply::failed(failureOf(code),
                                     QStringLiteral("%1: %2").arg(address, QString::fromUtf8(curl_easy_strerror(code))),
                                     status);
    if (status < 200 || status > 299)
        return webreq::Reply::failed(webreq::Failure::Status, QStringLiteral("%1: HTTP status %2").arg(address).arg(status),
                                     status);
    return webreq::Reply::success(std::move(sink.body), status);
}

}  // namespace

struct HttpClient::Handle {
    std::unique_ptr<CURL, EasyDeleter> easy;
    std::unique_ptr<curl_slist, ListDeleter> headers;
};

HttpClient::HttpClient() : m_handle(std::make_unique<Handle>())
{
    initCurlOnce();
    m_handle->easy.reset(curl_easy_init());
    CURL *h = m_handle->easy.get();
    if (!h)
        return;  // every get() then fails

    curl_slist *list = nullptr;
    list = curl_slist_append(list, "Accept: text/html, */*");
    list = curl_slist_append(list, "Content-Type: text/html");
    m_handle->headers.reset(list);

    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Indy Library)");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
    // An empty cookie file switches on the in-memory cookie engine of this handle only.
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // No proxy, whatever the environment says.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxBody));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &writeBody);
}

HttpClient::~HttpClient() = default;
HttpClient::HttpClient(HttpClient &&) noexcept = default;
HttpClient &HttpClient::operator=(HttpClient &&) noexcept = default;

QByteArray HttpClient::EncodeAddress(const QByteArray &address)
{
    return PercentEncodedBytes(address);
}

bool HttpClient::IsFetchableScheme(const QByteArray &address)
{
    const QByteArray lower = address.left(8).toLower();
    return lower.startsWith("http://") || lower.startsWith("https://");
}

webreq::Reply HttpClient::get(const QString &address)
{
    if (!m_handle || !m_handle->easy)
        return webreq::Reply::failed(webreq::Failure::Other, QStringLiteral("no HTTP client"));
    const QByteArray url = EncodeAddress(address.toUtf8());
    if (!IsFetchableScheme(url))
        return webreq::Reply::failed(webreq::Failure::BadAddress,
                                     QStringLiteral("%1: not an http or https address").arg(address));
    CURL *h = m_handle->easy.get();
    Sink sink;
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, nullptr);
    return outcome(code, status, sink, address);
}

}  // namespace flv
