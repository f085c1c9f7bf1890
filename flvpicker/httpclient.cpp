#include "httpclient.h"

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

// The one place where curl's outcome becomes a page or a failed fetch.
std::optional<QByteArray> outcome(CURLcode code, long status, Sink &sink)
{
    if (code != CURLE_OK || sink.tooLarge)
        return std::nullopt;
    if (status < 200 || status > 299)
        return std::nullopt;
    return std::move(sink.body);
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
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(address.size());
    for (char c : address) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F) {
            out.append('%');
            out.append(hex[b >> 4]);
            out.append(hex[b & 0x0F]);
        } else {
            out.append(c);
        }
    }
    return out;
}

bool HttpClient::IsFetchableScheme(const QByteArray &address)
{
    const QByteArray lower = address.left(8).toLower();
    return lower.startsWith("http://") || lower.startsWith("https://");
}

std::optional<QByteArray> HttpClient::get(const QByteArray &address)
{
    if (!m_handle || !m_handle->easy)
        return std::nullopt;
    const QByteArray url = EncodeAddress(address);
    if (!IsFetchableScheme(url))
        return std::nullopt;
    CURL *h = m_handle->easy.get();
    Sink sink;
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    const CURLcode code = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, nullptr);
    return outcome(code, status, sink);
}

}  // namespace flv
