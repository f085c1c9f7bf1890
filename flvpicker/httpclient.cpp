#include "flvpicker/httpclient.h"

#include <cstring>

namespace flvpicker {

namespace {

// The engine takes each character as one byte of the address. An address the analyzer
// has encoded is ASCII already; whatever else is left goes out as its UTF-8 bytes.
QString asBytes(const QString &address)
{
    // ASCII is its own UTF-8: the address is shared as it is. Four units at a time.
    const char16_t *u = QStringView(address).utf16();
    const char16_t *const end = u + address.size();
    for (; end - u >= 4; u += 4) {
        quint64 x;
        std::memcpy(&x, u, 8);
        if (x & 0xFF80FF80FF80FF80ull)
            break;
    }
    while (u != end && *u < 0x80)
        ++u;
    if (u == end)
        return address;
    return QString::fromLatin1(address.toUtf8());
}

}  // namespace

HttpClient::HttpClient(const webreq::NetworkSettings &network, Ahead ahead)
    : m_engine(webreq::Engine::session(network)), m_ahead(ahead)
{
}

HttpClient::HttpClient(const webreq::EngineConfig &config, Ahead ahead) : m_engine(config), m_ahead(ahead) {}

bool HttpClient::isFetchableScheme(const QByteArray &address)
{
    const QByteArray lower = address.left(8).toLower();
    return lower.startsWith("http://") || lower.startsWith("https://");
}

webreq::Reply HttpClient::get(const QString &address)
{
    const QString bytes = asBytes(address);
    webreq::Reply reply = m_engine.get(bytes);
    // The reason names the address as the caller gave it, not its bytes.
    if (!reply.ok && bytes != address && reply.reason.startsWith(bytes))
        reply.reason.replace(0, bytes.size(), address);
    return reply;
}

void HttpClient::expect(const QStringList &addresses)
{
    if (m_ahead == Ahead::WithSeveralConnections && network().connections <= 1)
        return;
    QStringList bytes;
    bytes.reserve(addresses.size());
    for (const QString &a : addresses)
        bytes.append(asBytes(a));
    m_engine.expect(bytes);
}

}  // namespace flvpicker
