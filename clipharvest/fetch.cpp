#include "clipharvest/fetch.h"

#include "webreq/charset.h"
#include "webreq/fetcher.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace clipharvest {

QByteArray fetchBody(webreq::Fetcher &fetcher, const QString &address)
{
    webreq::Reply reply = fetcher.get(address);
    return reply.ok ? std::move(reply.body) : QByteArray();
}

namespace {

// hasError() stays set once raised, so one decoder would answer for every pair after the
// first bad one; the count of invalid input it keeps tells each call's errors apart.
class CountingDecoder : public QStringDecoder {
public:
    CountingDecoder() : QStringDecoder("CP936", QStringDecoder::Flag::Stateless) {}

    // The bytes as a decoder of its own reads them, into out (requiredSpace() of them);
    // the characters that came out, and whether it met an error.
    QStringView decodeAlone(QByteArrayView bytes, QChar *out, bool *clean)
    {
        resetState();
        const qsizetype before = state.invalidChars;
        const QChar *end = appendToBuffer(out, bytes);
        *clean = state.invalidChars == before;
        return QStringView(out, end - out);
    }
};

bool hasSurrogate(QStringView s)
{
    for (const QChar c : s)
        if (c.isSurrogate())
            return true;
    return false;
}

// The pairs of one lead byte 0x80..0xFF into row[trail], each as a decoder of its own reads
// it: decodeCodePage936 always takes two bytes after a high byte, which no stock decoder
// does. A pair that is no code page 936 character is U+FFFD.
//
// A decoder of its own for each pair cost as much as the whole first collection of a run,
// and one call a pair still most of that. One decoder, reset between calls, reads like a
// new one, and a lead byte that is no character by itself lets whole runs of its pairs go
// through one call:
// - A run that decodes with no error into exactly one character a pair is one character
//   a pair: the lead cannot stand alone, so every character takes both bytes of its pair,
//   and the next pair starts where the decoder is back at rest.
// - A trail below 0x80 is a character by itself, so each such pair ends at rest and its
//   characters do not depend on its neighbours; two bytes give at most two. A run of them
//   that gives two characters a pair is a run of pairs that are no one character.
// Runs grow while they come out one way or the other, and are halved down to single pairs
// where they do not. A lead byte that is a character by itself (0x80, the euro sign) is
// read a pair at a time.
void decodeRow(int lead, char16_t *row)
{
    constexpr int kLongestRun = 128;
    CountingDecoder decoder;
    std::vector<QChar> out(std::max<qsizetype>(decoder.requiredSpace(2 * kLongestRun), 2 * kLongestRun));
    char pairs[2 * kLongestRun];
    const char alone[1] = {char(lead)};
    bool leadClean = false;
    const bool leadIsACharacter
        = !decoder.decodeAlone(QByteArrayView(alone, 1), out.data(), &leadClean).isEmpty() && leadClean;
    int run = leadIsACharacter ? 1 : 16;
    for (int trail = 0; trail <= 0xFF;) {
        const int count = std::min({run, 0x100 - trail, kLongestRun});
        for (int k = 0; k < count; ++k) {
            pairs[2 * k] = char(lead);
            pairs[2 * k + 1] = char(trail + k);
        }
        bool clean = false;
        const QStringView s = decoder.decodeAlone(QByteArrayView(pairs, 2 * count), out.data(), &clean);
        if (clean && s.size() == count && !hasSurrogate(s)) {
            std::copy(s.utf16(), s.utf16() + count, row + trail);
        } else if (!leadIsACharacter && trail + count <= 0x80 && s.size() == 2 * count) {
            std::fill(row + trail, row + trail + count, char16_t(0xFFFD));
        } else if (count > 1) {
            run = count / 2;
            continue;
        } else {
            row[trail] = 0xFFFD;
        }
        trail += count;
        if (!leadIsACharacter)
            run = count * 2;
    }
}

// The pairs of each lead byte, decoded the first time a page holds that lead: pages of
// one language use few of the 128, and the whole table took as long as the rest of a
// collection's cutting.
class PairTable {
public:
    const char16_t *row(unsigned char lead)
    {
        const int i = lead - 0x80;
        if (!m_ready[i].load(std::memory_order_acquire)) {
            const std::lock_guard lock(m_building);
            if (!m_ready[i].load(std::memory_order_relaxed)) {
                decodeRow(lead, m_rows[i].data());
                m_ready[i].store(true, std::memory_order_release);
            }
        }
        return m_rows[i].data();
    }

private:
    std::array<std::array<char16_t, 256>, 128> m_rows{};
    std::array<std::atomic<bool>, 128> m_ready{};
    std::mutex m_building;
};

PairTable &pairTable()
{
    static PairTable table;
    return table;
}

}  // namespace

QString decodeCodePage936(const QByteArray &body)
{
    const qsizetype n = body.size();
    if (n == 0)
        return QString();
    PairTable &table = pairTable();
    // Every byte gives at most one character; the text is cut to what came out.
    QString text(n, Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    char16_t *out = begin;
    const auto *in = reinterpret_cast<const unsigned char *>(body.constData());
    for (qsizetype i = 0; i < n;) {
        // Markup is mostly single bytes: eight at a time while none is high.
        while (i + 8 <= n) {
            quint64 eight;
            std::memcpy(&eight, in + i, 8);
            if (eight & 0x8080808080808080ULL)
                break;
            const unsigned char *from = in + i;
            out[0] = from[0];
            out[1] = from[1];
            out[2] = from[2];
            out[3] = from[3];
            out[4] = from[4];
            out[5] = from[5];
            out[6] = from[6];
            out[7] = from[7];
            out += 8;
            i += 8;
        }
        if (i == n)
            break;
        const unsigned char c = in[i];
        if (c < 0x80) {
            *out++ = c;
            ++i;
        } else if (i + 1 < n) {
            *out++ = table.row(c)[in[i + 1]];
            i += 2;
        } else {
            // A lead byte with nothing after it.
            *out++ = 0xFFFD;
            ++i;
        }
    }
    text.truncate(out - begin);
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
