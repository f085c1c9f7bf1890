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

// The page at address read in the character set charset ("utf-8", "UTF-8" or "GB2312"). Error
// pages (404, 500) are pages like any other where the fetcher accepts them.
PageText fetchPage(webreq::Fetcher &fetcher, const QString &address, const QString &charset);

// All of body read as text in the character set charset; nullopt for a character set
// we cannot read.
std::optional<QString> decodeBody(const QByteArray &body, const QString &charset);

}  // namespace reelgather
