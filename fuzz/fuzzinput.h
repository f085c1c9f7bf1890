#pragma once
// Splits one fuzz input into the arguments of a call, the same way every time, so that
// a saved input replays to the same call. Numbers come first, as fixed-size little-endian
// fields (missing bytes read as zero); then short text arguments, each ending at the
// separator byte 0x1F; the last argument is everything left, separators included, so
// the main text can hold any byte.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace fuzzin {

inline constexpr char kSeparator = '\x1F';

class Input {
public:
    Input(const uint8_t *data, size_t size) : m_data(reinterpret_cast<const char *>(data)), m_size(size) {}

    template<typename T>
    T number()
    {
        static_assert(std::is_integral_v<T>);
        using U = std::make_unsigned_t<T>;
        U value = 0;
        for (size_t k = 0; k < sizeof(T); ++k) {
            const U byte = m_pos < m_size ? U(static_cast<unsigned char>(m_data[m_pos++])) : U(0);
            value |= U(byte << (8 * k));
        }
        return static_cast<T>(value);
    }

    // A number in [lo, hi], both ends included.
    int64_t inRange(int64_t lo, int64_t hi)
    {
        const uint64_t span = uint64_t(hi) - uint64_t(lo) + 1;
        const uint64_t raw = number<uint32_t>();
        return span == 0 ? lo + int64_t(raw) : lo + int64_t(raw % span);
    }

    bool flag() { return (number<uint8_t>() & 1) != 0; }

    // The bytes up to the next separator (which is consumed), or all that is left.
    QByteArray part()
    {
        const char *start = m_data + m_pos;
        const size_t left = m_size - m_pos;
        const void *sep = left ? std::memchr(start, kSeparator, left) : nullptr;
        const size_t length = sep ? size_t(static_cast<const char *>(sep) - start) : left;
        m_pos += length + (sep ? 1 : 0);
        return QByteArray(start, qsizetype(length));
    }

    QByteArray rest()
    {
        const QByteArray out(m_data + m_pos, qsizetype(m_size - m_pos));
        m_pos = m_size;
        return out;
    }

private:
    const char *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Bytes read as text: UTF-8 (what a page or a box gives), or as raw UTF-16 units so
// that lone surrogates and every other unit can occur too.
inline QString toText(const QByteArray &bytes, bool rawUnits)
{
    if (!rawUnits)
        return QString::fromUtf8(bytes);
    QString out(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = QChar(char16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8)));
    return out;
}

}  // namespace fuzzin

// A property every input must keep; a broken one stops the run like a crash, so that
// libFuzzer keeps the input and the replay test fails on it.
#define FUZZ_CHECK(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #cond);                           \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)
