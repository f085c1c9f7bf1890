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

// One pair as a decoder of its own reads it: U+FFFD unless the two bytes are one
// character of code page 936.
char16_t decodePairAlone(const char pair[2])
{
    QStringDecoder decoder("CP936", QStringDecoder::Flag::Stateless);
    const QString s = decoder.decode(QByteArrayView(pair, 2));
    if (!decoder.hasError() && s.size() == 1 && !s.at(0).isSurrogate())
        return s.at(0).unicode();
    return 0xFFFD;
}

// Every pair from a lead byte 0x80..0xFF, decoded once: decodeCodePage936 always takes two
// bytes after a high byte, which no stock decoder does, so each pair is looked up
// on its own. A pair that is no code page 936 character is U+FFFD.
//
// A decoder of its own for each of the 32,768 pairs took some 45 ms, which the first
// collection of a run paid. One decoder, reset between pairs, reads a pair the same way
// wherever it gives one clean character, except that its error flag stays set once
// raised and that a lead byte that is a character by itself (0x80, the euro sign)
// leaves the second byte waiting; those pairs, and every pair it gives no clean
// character for, still get a decoder of their own.
const std::array<char16_t, 128 * 256> &pairTable()
{
    static const std::array<char16_t, 128 * 256> table = [] {
        std::array<char16_t, 128 * 256> t{};
        QStringDecoder shared("CP936", QStringDecoder::Flag::Stateless);
        for (int lead = 0x80; lead <= 0xFF; ++lead) {
            const char alone[1] = {char(lead)};
            QStringDecoder leadAlone("CP936", QStringDecoder::Flag::Stateless);
            const bool leadIsACharacter
                = !QString(leadAlone.decode(QByteArrayView(alone, 1))).isEmpty() && !leadAlone.hasError();
            for (int trail = 0; trail <= 0xFF; ++trail) {
                const char pair[2] = {char(lead), char(trail)};
                char16_t &c = t[(lead - 0x80) * 256 + trail];
                if (!leadIsACharacter) {
                    shared.resetState();
                    const QString s = shared.decode(QByteArrayView(pair, 2));
                    if (s.size() == 1 && !s.at(0).isSurrogate() && s.at(0) != QChar(0xFFFD) && s.at(0) != QChar(0x1A)) {
                        c = s.at(0).unicode();
                        continue;
                    }
                }
                c = decodePairAlone(pair);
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
