/*
 * Lists the marker tables of the sites, builds their entries, and reads values back for the
 * analyzers, with texts converted to GBK bytes.
 */
#include "flvpicker/markertables.h"

#include "flvpicker/analyzer_common.h"
#include "flvpicker/sites.h"

namespace flvpicker {

QList<const settingsfile::MarkerSet *> markerSets()
{
    // Holds pointers only; the tables stay with their sites.
    QList<const settingsfile::MarkerSet *> all;
    for (const Site &site : sites())
        all.append(&site.markers());
    return all;
}

namespace detail {

QByteArray SiteMarkers::bytes(QStringView name) const
{
    return toGbk(values.text(name));
}

qsizetype SiteMarkers::number(QStringView name) const
{
    return qsizetype(values.number(name));
}

settingsfile::MarkerDef textMarker(const char16_t *name, const char *value)
{
    // fromLatin1 makes one character of each byte, so value should be plain ASCII; a two-byte GBK
    // character would turn into two wrong ones.
    return {QString::fromUtf16(name), QString::fromLatin1(value), settingsfile::MarkerKind::Text};
}

settingsfile::MarkerDef numberMarker(const char16_t *name, int value)
{
    return {QString::fromUtf16(name), QString::number(value), settingsfile::MarkerKind::Number};
}

settingsfile::MarkerDef beyondMarker(const char16_t *name, int value)
{
    return {QString::fromUtf16(name), QString::number(value), settingsfile::MarkerKind::Beyond};
}

}  // namespace detail

}  // namespace flvpicker
