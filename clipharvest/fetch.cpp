#include "clipharvest/fetch.h"

#include "webreq/charset.h"
#include "webreq/fetcher.h"

#include <QStringDecoder>

#include <array>

namespace clipharvest {

QByteArray fetchBody(webreq::Fetcher &fetcher, const QString &address)
{
    webreq::Reply reply = fetcher.get(address);
    return reply.ok ? std::move(reply.body) : QByteArray();
}

namespace {

// Every pair from a lead byte 0x80..0xFF, decoded once: decodeCodePage936 always takes two
// bytes after a high byte, which no stock decoder does, so each pair is looked up
// on its own. A pair that is no code page 936 character is U+FFFD.
const std::array<char16_t, 128 * 256> &pairTable()
{
    static const std::array<char16_t, 128 * 256> table = [] {
        std::array<char16_t, 128 * 256> t{};
        for (int lead = 0x80; lead <= 0xFF; ++lead) {
            for (int trail = 0; trail <= 0xFF; ++trail) {
                const char pair[2] = {char(lead), char(trail)};
                QStringDecoder decoder("CP936", QStringDecoder::Flag::Stateless);
                const QString s = decoder.decode(QByteArrayView(pair, 2));
                char16_t c = 0xFFFD;
                if (!decoder.hasError() && s.size() == 1 && !s.at(0).isSurrogate())
                    c = s.at(0).unicode();
                t[(lead - 0x80) * 256 + trail] = c;
            }
        }
        return t;
    }();
    return table;
}

}  // namespace

QString decodeCodePage936(const QByteArray &body)
{
    const auto &table = pairTable();
    QString text;
    text.reserve(body.size());
    const qsizetype n = body.size();
    for (qsizetype i = 0; i < n;) {
        const auto c = static_cast<unsigned char>(body[i]);
        if (c < 0x80) {
            text.append(QChar(c));
            ++i;
        } else if (i + 1 < n) {
            const auto d = static_cast<unsigned char>(body[i + 1]);
            text.append(QChar(table[(c - 0x80) * 256 + d]));
            i += 2;
        } else {
            // A lead byte with nothing after it.
            text.append(QChar(0xFFFD));
            ++i;
        }
    }
    return text;
}

QString fetchCodePage936(webreq::Fetcher &fetcher, const QString &address)
{
    return decodeCodePage936(fetchBody(fetcher, address));
}

std::optional<QString> decodeCharset(const QByteArray &body, const QString &charset)
{
    return webreq::decode(body, charset);
}

QString fetchUtf8(webreq::Fetcher &fetcher, const QString &address)
{
    const webreq::Reply reply = fetcher.get(address);
    if (!reply.ok)
        return QString();
    return decodeCharset(reply.body, QStringLiteral("UTF-8")).value_or(QString());
}

QString fetchAsDocument(webreq::Fetcher &fetcher, const QString &address)
{
    const webreq::Reply reply = fetcher.get(address);
    return reply.ok ? webreq::decodeCp936(reply.body) : QString();
}

}  // namespace clipharvest
