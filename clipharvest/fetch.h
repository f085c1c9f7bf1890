#pragma once
// Page fetching and body decoding of the collection assistant. Every fetch makes
// its own request object for one request.

#include <QByteArray>
#include <QString>

#include <optional>

// Raw body of a GET; empty on any failure. The status is not looked at.
QByteArray Getbody(const QString &address);
// Hand-written code page 936 decoder: a byte below 0x80 is itself, any other byte
// leads a pair with the byte after it.
QString bytes2BSTR(const QByteArray &body);
// bytes2BSTR(Getbody(address)).
QString Geturl(const QString &address);
// The body read as text in the named charset; nullopt for a charset we do not know.
std::optional<QString> BytesToBstr1(const QByteArray &body, const QString &charset);
// Page decoded from UTF-8; empty when the request did not complete.
QString Geturl1(const QString &address);
// The transfer control's OpenURL (Inet1): the document as text; empty when the
// request failed.
QString inetOpenUrl(const QString &address);
