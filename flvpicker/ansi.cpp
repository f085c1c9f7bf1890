#include "flvpicker/ansi.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <array>
#include <cstring>
#include <memory>

namespace flvpicker {

namespace {

// One converter of each direction per thread: building one opens an ICU converter,
// which costs more than converting a page. The analyzers run on the window's worker
// and on the command line's thread, so each thread keeps its own. Every use starts
// from a reset state, so that a call sees exactly what a new converter would: a byte
// sequence cut off at the end of one call does not carry into the next.
QStringDecoder &gbkDecoder()
{
    thread_local QStringDecoder decoder("GBK");
    decoder.resetState();
    return decoder;
}

QStringEncoder &gbkEncoder()
{
    thread_local QStringEncoder encoder("GBK");
    encoder.resetState();
    return encoder;
}

// The code page 936 bytes of each character of the first 65,536 but the surrogates, as
// the encoder gives them, learnt one character at a time the first time the thread
// meets it: a page's text repeats a few hundred characters, and the encoder's table
// lookup is the same for a character alone as in a string. An entry holds the number
// of bytes (1 or 2) in its top byte, the first byte in its lowest and the second, if
// any, above it; 0 means not learnt yet, kUnusable a character whose bytes are no
// one- or two-byte form.
constexpr quint32 kUnusable = 0xFFFFFFFFu;

quint32 learnt(char16_t unit)
{
    const QByteArray bytes = gbkEncoder().encode(QStringView(&unit, 1));
    if (bytes.size() == 1)
        return (1u << 24) | quint8(bytes[0]);
    if (bytes.size() == 2)
        return (2u << 24) | (quint32(quint8(bytes[1])) << 8) | quint8(bytes[0]);
    return kUnusable;
}

std::array<quint32, 0x10000> &gbkTable()
{
    thread_local std::unique_ptr<std::array<quint32, 0x10000>> table;
    if (!table)
        table = std::make_unique<std::array<quint32, 0x10000>>();  // zeroed: nothing learnt
    return *table;
}

// The decoding as a string of UTF-16 units, then the code page's conversion of it:
// the way for a page whose text has surrogate units of its own (three-byte sequences
// in the range U+D800 to U+DFFF), which pair up or stand alone depending on their
// neighbours.
QByteArray utf8ToGbkThroughText(const QByteArray &body)
{
    QString wide;
    wide.reserve(body.size());
    const qsizetype n = body.size();
    qsizetype i = 0;
    auto trail = [&](char16_t &unit) {
        if (i >= n)
            return false;
        const auto b = static_cast<unsigned char>(body[i++]);
        if ((b & 0xC0) != 0x80)
            return false;
        unit = char16_t(b & 0x3F);
        return true;
    };
    while (i < n) {
        const auto lead = static_cast<unsigned char>(body[i++]);
        if (lead < 0x80) {
            wide.append(QChar(char16_t(lead)));
            continue;
        }
        char16_t t1 = 0, t2 = 0, t3 = 0;
        if ((lead & 0xF8) == 0xF0) {
            if (!trail(t1) || !trail(t2) || !trail(t3))
                return {};
            const char32_t c = (char32_t(lead & 0x07) << 18) | (char32_t(t1) << 12) | (char32_t(t2) << 6) | t3;
            if (c > 0x10FFFF)
                return {};
            const char16_t pair[2] = {QChar::highSurrogate(c), QChar::lowSurrogate(c)};
            wide.append(QStringView(pair, 2));
        } else if ((lead & 0x20) == 0) {
            if (!trail(t1))
                return {};
            wide.append(QChar(char16_t(((lead & 0x1F) << 6) | t1)));
        } else {
            if (!trail(t1) || !trail(t2))
                return {};
            wide.append(QChar(char16_t(((lead & 0x0F) << 12) | (t1 << 6) | t2)));
        }
    }
    return toGbk(wide);
}

bool isTrail(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The character of each double-byte sequence (lead byte << 8 | trail byte), as the
// decoder gives it for the two bytes alone, learnt the first time the thread meets
// it: without shift states, a sequence that follows whole characters decodes the same
// in a string. 0 means not learnt yet, kNoCharacter a sequence that gives no single
// character of its own (unassigned, malformed, or its trail byte read apart).
constexpr char16_t kNoCharacter = 0xFFFF;

char16_t learntPair(quint16 pair)
{
    const char bytes[2] = {char(pair >> 8), char(pair & 0xFF)};
    const QString text = gbkDecoder().decode(QByteArrayView(bytes, 2));
    if (text.size() != 1)
        return kNoCharacter;
    const char16_t c = text.front().unicode();
    if (c == 0 || c == 0xFFFD || QChar::isSurrogate(c))
        return kNoCharacter;
    return c;
}

std::array<char16_t, 0x10000> &gbkPairTable()
{
    thread_local std::unique_ptr<std::array<char16_t, 0x10000>> table;
    if (!table)
        table = std::make_unique<std::array<char16_t, 0x10000>>();  // zeroed: nothing learnt
    return *table;
}

}  // namespace

QString fromGbk(const QByteArray &bytes)
{
    // ASCII and the double-byte characters the thread has learnt, a unit each; on
    // anything else (a byte of its own above 0x7F, a cut-off lead byte, a sequence
    // that is no character) the decoder takes the whole text its own way.
    const qsizetype n = bytes.size();
    if (n == 0)
        return gbkDecoder().decode(bytes);
    QString text(n, Qt::Uninitialized);
    char16_t *const start = reinterpret_cast<char16_t *>(text.data());
    char16_t *o = start;
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.constData());
    std::array<char16_t, 0x10000> &table = gbkPairTable();
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = in[i];
        if (b < 0x80) {
            *o++ = b;
            ++i;
            continue;
        }
        if (b < 0x81 || b > 0xFE || i + 1 >= n)
            return gbkDecoder().decode(bytes);
        const quint16 pair = quint16((b << 8) | in[i + 1]);
        char16_t c = table[pair];
        if (c == 0)
            c = table[pair] = learntPair(pair);
        if (c == kNoCharacter)
            return gbkDecoder().decode(bytes);
        *o++ = c;
        i += 2;
    }
    text.truncate(o - start);
    return text;
}

QByteArray toGbk(const QString &text)
{
    // The GBK encoder substitutes "?" for what the code page cannot hold, exactly as
    // the system conversion with its default character did.
    return gbkEncoder().encode(text);
}

QByteArray utf8ToGbk(const QByteArray &body)
{
    const qsizetype n = body.size();
    if (n == 0)
        return toGbk(QString());
    // No character takes more bytes in code page 936 than in UTF-8: ASCII keeps its
    // byte, a two- or three-byte sequence becomes at most two, a four-byte one "?".
    QByteArray out(n, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const unsigned char *>(body.constData());
    char *const start = out.data();
    char *o = start;
    std::array<quint32, 0x10000> &table = gbkTable();
    // One character's bytes from the table; false for one the table cannot give.
    // Both bytes are written and the count kept: the character took at least two
    // bytes of the body, so the buffer has room for them.
    auto put = [&](char16_t unit) {
        quint32 entry = table[unit];
        if (entry == 0)
            entry = table[unit] = learnt(unit);
        if (entry == kUnusable)
            return false;
        o[0] = char(entry);
        o[1] = char(entry >> 8);
        o += entry >> 24;
        return true;
    };
    qsizetype i = 0;
    while (i < n) {
        // Most of a page is ASCII: eight bytes at a time while none has its top bit,
        // then byte by byte up to the next other character.
        while (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, in + i, 8);
            if (word & 0x8080808080808080ull)
                break;
            std::memcpy(o, in + i, 8);
            o += 8;
            i += 8;
        }
        while (i < n && in[i] < 0x80)
            *o++ = char(in[i++]);
        // A stretch of other characters, a sequence at a time.
        while (i < n && in[i] >= 0x80) {
            char16_t unit = 0;
            // A Chinese character, the common case: a lead 1110xxxx and two following
            // bytes 10xxxxxx, tested at once on the four bytes from the lead on.
            const quint32 w = i + 4 <= n ? qFromLittleEndian<quint32>(in + i) : 0;
            if ((w & 0xC0C0F0u) == 0x8080E0u) {
                unit = char16_t(((w & 0x0F) << 12) | ((w >> 2) & 0x0FC0) | ((w >> 16) & 0x3F));
                i += 3;
                if (QChar::isSurrogate(unit) || !put(unit))
                    return utf8ToGbkThroughText(body);
                continue;
            }
            const unsigned char lead = in[i++];
            if ((lead & 0xF0) == 0xE0 && i + 2 <= n) {
                // The same at the end of the body.
                const unsigned t1 = in[i], t2 = in[i + 1];
                if (((t1 & 0xC0) | ((t2 & 0xC0) << 8)) != 0x8080)
                    return {};
                unit = char16_t(((lead & 0x0F) << 12) | ((t1 & 0x3F) << 6) | (t2 & 0x3F));
                i += 2;
                if (QChar::isSurrogate(unit))
                    return utf8ToGbkThroughText(body);
            } else if ((lead & 0xF8) == 0xF0) {
                // A character beyond the first 65,536 (an emoji): four bytes, as UTF-8
                // has it. Past U+10FFFF there is no character, and the sequence is
                // malformed.
                if (i + 3 > n || !isTrail(in[i]) || !isTrail(in[i + 1]) || !isTrail(in[i + 2]))
                    return {};
                const char32_t c = (char32_t(lead & 0x07) << 18) | (char32_t(in[i] & 0x3F) << 12)
                    | (char32_t(in[i + 1] & 0x3F) << 6) | (in[i + 2] & 0x3F);
                i += 3;
                if (c > 0x10FFFF)
                    return {};
                const char16_t pair[2] = {QChar::highSurrogate(c), QChar::lowSurrogate(c)};
                const QByteArray bytes = gbkEncoder().encode(QStringView(pair, 2));
                if (bytes.size() > 4)
                    return utf8ToGbkThroughText(body);
                std::memcpy(o, bytes.constData(), size_t(bytes.size()));
                o += bytes.size();
                continue;
            } else if ((lead & 0x20) == 0) {
                if (i >= n || !isTrail(in[i]))
                    return {};
                unit = char16_t(((lead & 0x1F) << 6) | (in[i] & 0x3F));
                i += 1;
            } else {
                if (i + 2 > n || !isTrail(in[i]) || !isTrail(in[i + 1]))
                    return {};
                // Only 16 bits are kept: the lead's bits above its low four fall away.
                unit = char16_t(((lead & 0x0F) << 12) | ((in[i] & 0x3F) << 6) | (in[i + 1] & 0x3F));
                i += 2;
                if (QChar::isSurrogate(unit))
                    return utf8ToGbkThroughText(body);
            }
            if (!put(unit))
                return utf8ToGbkThroughText(body);
        }
    }
    out.truncate(o - start);
    return out;
}

}  // namespace flvpicker
