#include "flvpicker/ansi.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace flv {

QString FromAnsi(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

QByteArray ToAnsi(const QString &text)
{
    // The GBK encoder substitutes "?" for what the code page cannot hold, exactly as
    // the system conversion with its default character did.
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QByteArray Utf8ToAnsi(const QByteArray &body)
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
        char16_t t1 = 0, t2 = 0;
        if ((lead & 0x20) == 0) {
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
    return ToAnsi(wide);
}

}  // namespace flv
