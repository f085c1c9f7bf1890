#pragma once
// How the collectors read a page: one get() through the fetcher they are given, the
// body decoded in the character set the collector names. The fetcher decides how the
// request is made; this side only decodes.

#include "webreq/fetcher.h"

#include <QByteArray>
#include <QString>

namespace reelgather {

// A page as the collectors use it. A page that could not be had reads as the empty
// text, as the old fetcher gave it; ok and reason let the run's outcome tell it apart
// from a page that is empty.
struct PageText {
    bool ok = false;
    QString text;
    QString reason;  // why there is no page, when !ok
};

// The page at url read in the character set lng ("utf-8", "UTF-8" or "GB2312"). Error
// pages (404, 500) are pages like any other where the fetcher accepts them.
PageText getHTTPPage(webreq::Fetcher &fetcher, const QString &url, const QString &lng);

// All of body read as text in the character set Cset; nullopt for a character set we
// cannot read.
std::optional<QString> BytesToBstr(const QByteArray &body, const QString &Cset);

}  // namespace reelgather
