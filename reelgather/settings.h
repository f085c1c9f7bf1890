#pragma once
// The only settings of the movie assistant: the three video sites' base addresses and
// the movie site's home address, read from the program's settings file
// (settingsfile::path("reelgather"), overrides included).
//
//   [sites]  youku=  site56=  tudou=     (scheme, host and the closing "/")
//   [about]  home=                      (shown by the link label; "/" is added on click)

#include <QString>

namespace reelgather {

struct Settings {
    QString youku;
    QString site56;
    QString tudou;
    QString home;

    static Settings defaults();
    // Missing file, missing key or empty value: the default. A base address without
    // its closing "/" gets one, since every address is built by appending a path.
    // A malformed or unreadable file gives every default, a value that is not an
    // absolute http or https address its key's default; each such problem is told
    // once on standard error.
    static Settings load();
};

}  // namespace reelgather
