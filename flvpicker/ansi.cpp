#include "flvpicker/ansi.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace flvpicker {

QString fromGbk(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

QByteArray toGbk(const QString &text)
{
    // The GBK encoder substitutes "?" for what the code page cannot hold, exactly as
    // the system conversion with its default character did.
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QByteArray utf8ToGbk(const QByteArray &body)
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
            // A character beyond the first 65,536 (an emoji): four bytes, as UTF-8 has
            // it. Past U+10FFFF there is no character, and the sequence is malformed.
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
            // Only 16 bits are kept: the lead's bits above its low four fall away.
            wide.append(QChar(char16_t(((lead & 0x0F) << 12) | (t1 << 6) | t2)));
        }
    }
    return toGbk(wide);
}

}  // namespace flvpicker
