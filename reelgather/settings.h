#pragma once
// The only settings of the movie assistant: each site's base address and the movie
// site's home address, read from the program's settings file
// (settingsfile::path("reelgather"), overrides included).
//
//   [sites]  one key a site (Site::settingsKey: youku=  site56=  tudou=), scheme, host
//            and the closing "/"
//   [about]  home=   (shown by the link label; "/" is added on click)

#include "reelgather/sites.h"

#include <QMap>
#include <QString>

namespace reelgather {

struct Settings {
    QMap<SiteKey, QString> bases;
    QString home;

    QString base(SiteKey key) const { return bases.value(key); }

    static Settings defaults();
    // Missing file, missing key or empty value: the default. A base address without
    // its closing "/" gets one, since every address is built by appending a path.
    // A malformed or unreadable file gives every default, a value that is not an
    // absolute http or https address its key's default; each such problem is told
    // once on standard error.
    static Settings load();
};

}  // namespace reelgather
