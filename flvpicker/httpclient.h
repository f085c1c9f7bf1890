#pragma once
// IdHTTP1 and IdHTTP2: flvpicker's configuration of the shared fetch engine. Each
// client keeps its own in-memory cookie store and its own kept-alive connections for
// as long as it lives; nothing is shared between two clients.

#include "webreq/engine.h"
#include "webreq/fetcher.h"

namespace flvpicker {

class HttpClient final : public webreq::Fetcher {
public:
    // Bodies above this size fail while they are being received.
    static constexpr qsizetype kMaxBody = qsizetype(webreq::EngineConfig::kSessionMaxBody);

    // Whether the client acts on expect() with a single connection. The list client
    // does not: its next page would travel while the episode client fetches the
    // episodes of the page before, and one connection means one request on its way.
    enum class Ahead { Always, WithSeveralConnections };

    explicit HttpClient(const webreq::NetworkSettings &network = {}, Ahead ahead = Ahead::Always);
    // Another configuration of the engine than the window's (the command line's time
    // limits, agent and proxy).
    HttpClient(const webreq::EngineConfig &config, Ahead ahead);

    // Fails for an empty address, any scheme but http and https, an unreachable host,
    // a broken connection (after the retries of the network settings), a status other
    // than 2xx (redirects included) and an oversized body. A 2xx answer without a body
    // yields the empty text. The caller gives an address already encoded in its page's
    // charset; what is left outside printable ASCII goes out as UTF-8, percent-encoded.
    webreq::Reply get(const QString &address) override;
    void expect(const QStringList &addresses) override;

    const webreq::NetworkSettings &network() const { return m_engine.config().network; }

    static bool isFetchableScheme(const QByteArray &address);

private:
    webreq::Engine m_engine;
    Ahead m_ahead;
};

}  // namespace flvpicker
