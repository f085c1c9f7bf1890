#pragma once
// Page fetching and body decoding of the collection assistant. The bytes come from a
// fetcher the caller hands in; which text they become is decided here.

#include "webreq/fetcher.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace clipharvest {

// Raw body of a GET; empty on any failure. The status is not looked at. (Getbody)
QByteArray fetchBody(webreq::Fetcher &fetcher, const QString &address);
// Hand-written code page 936 decoder: a byte below 0x80 is itself, any other byte
// leads a pair with the byte after it. (bytes2BSTR)
QString decodeCodePage936(const QByteArray &body);
// decodeCodePage936(fetchBody(address)). (Geturl)
QString fetchCodePage936(webreq::Fetcher &fetcher, const QString &address);
// The body read as text in the named charset; nullopt for a charset we do not know.
// (BytesToBstr1)
std::optional<QString> decodeCharset(const QByteArray &body, const QString &charset);
// Page decoded from UTF-8; empty when the fetch failed. (Geturl1)
QString fetchUtf8(webreq::Fetcher &fetcher, const QString &address);
// The transfer control's OpenURL (Inet1): the document as text, read as the system's
// code page 936 would; empty when the fetch failed.
QString fetchAsDocument(webreq::Fetcher &fetcher, const QString &address);

}  // namespace clipharvest
