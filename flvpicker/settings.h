#pragma once
// The sites' base addresses (the rows of the table of sites with a [sites] key), read from the program's settings file
// (settingsfile::path("flvpicker") with its overrides), group [sites]. A missing file
// or key takes the site's real home address; so does every key of a file that is
// malformed or cannot be read, and a value that is not an absolute http or https
// address. Each such problem is told once on standard error.

#include <QByteArray>
#include <QMap>
#include <QString>

namespace flvpicker {

enum class SiteId;  // flvpicker/sites.h

struct SiteSettings {
    // The base address, in code page 936, of each site whose row has a [sites] key.
    QMap<SiteId, QByteArray> bases;
    QByteArray base(SiteId site) const { return bases.value(site); }

    static SiteSettings defaults();
    static SiteSettings load();
};

}  // namespace flvpicker
