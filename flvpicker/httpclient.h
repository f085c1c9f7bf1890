#pragma once
// IdHTTP1 and IdHTTP2: a plain HTTP GET client on libcurl that yields the body or
// fails. Each client keeps its own in-memory cookie store and one kept-alive
// connection for as long as it lives; nothing is shared between two clients.

#include "webreq/fetcher.h"

#include <memory>

namespace flv {

class HttpClient final : public webreq::Fetcher {
public:
    // Bodies above this size fail while they are being received.
    static constexpr qsizetype kMaxBody = qsizetype(64) * 1024 * 1024;

    HttpClient();
    ~HttpClient() override;
    HttpClient(HttpClient &&) noexcept;
    HttpClient &operator=(HttpClient &&) noexcept;
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // Fails for an empty address, any scheme but http and https, an unreachable host,
    // a broken connection, a status other than 2xx (redirects included) and an
    // oversized body. A 2xx answer without a body yields the empty text. The caller
    // gives an address already encoded in its page's charset; what is left outside
    // printable ASCII goes out as UTF-8, percent-encoded.
    webreq::Reply get(const QString &address) override;

    // Spaces, control bytes and bytes of 0x80 and above percent-encoded.
    static QByteArray EncodeAddress(const QByteArray &address);
    static bool IsFetchableScheme(const QByteArray &address);

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

}  // namespace flv
