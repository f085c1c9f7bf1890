#pragma once
// The page fetcher of the movie assistant: one GET per call, the body decoded in the
// character set the caller names. Every failure reads as the empty text.

#include <QByteArray>
#include <QString>

namespace reel {

// The page at url read in the character set lng ("utf-8", "UTF-8" or "GB2312"), or the
// empty text when the request fails or the reply is incomplete. Error pages (404, 500)
// come back as text like any other page.
QString getHTTPPage(const QString &url, const QString &lng);

// All of body read as text in the character set Cset; the empty text for a character
// set we cannot read.
QString BytesToBstr(const QByteArray &body, const QString &Cset);

}  // namespace reel
