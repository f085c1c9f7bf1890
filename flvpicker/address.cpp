#include "flvpicker/address.h"

#include "webreq/engine.h"

namespace flvpicker {

QString PercentEncoded(const QByteArray &address)
{
    return QString::fromLatin1(webreq::percentEncodedBytes(address));
}

QString Utf8Address(const QString &address)
{
    return PercentEncoded(address.toUtf8());
}

}  // namespace flvpicker
