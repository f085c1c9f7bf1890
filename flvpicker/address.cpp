/*
 * Percent-encodes addresses: utf8Address converts text to UTF-8 first, while percentEncoded takes
 * the bytes as given.
 */
#include "flvpicker/address.h"

#include "webreq/engine.h"

namespace flvpicker {

QString percentEncoded(const QByteArray &address)
{
    return QString::fromLatin1(webreq::percentEncodedBytes(address));
}

QString utf8Address(const QString &address)
{
    return percentEncoded(address.toUtf8());
}

}  // namespace flvpicker
