#include "flvpicker/address.h"

namespace flv {

QByteArray PercentEncodedBytes(const QByteArray &address)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(address.size());
    for (char c : address) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F) {
            out.append('%');
            out.append(hex[b >> 4]);
            out.append(hex[b & 0x0F]);
        } else {
            out.append(c);
        }
    }
    return out;
}

QString PercentEncoded(const QByteArray &address)
{
    return QString::fromLatin1(PercentEncodedBytes(address));
}

QString Utf8Address(const QString &address)
{
    return PercentEncoded(address.toUtf8());
}

}  // namespace flv
