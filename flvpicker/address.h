#pragma once
// Addresses as they go on the wire: every space, control byte and byte of 0x80 and
// above percent-encoded, so that an address with Chinese characters reaches the
// server as a browser sends it for a page in the charset the bytes are in.

#include <QByteArray>
#include <QString>

namespace flvpicker {

// The bytes with every byte below 0x21 or above 0x7E percent-encoded, everything
// else, "%" included, as it is: for code page 936 bytes this is the GBK encoding.
QString percentEncoded(const QByteArray &address);
// The address's non-ASCII characters percent-encoded as UTF-8.
QString utf8Address(const QString &address);

}  // namespace flvpicker
