#pragma once
// Every collector's table of fixed texts (markers, fixed pieces of the addresses it
// builds, offsets tied to a marker, entries per list page), one per row of the table
// of sites (sites.h) and in its order, which is the order of the window's commands. A
// user whose site renamed a marker overrides it in a [markers.<collector>] group of
// clipharvest.ini.

#include "settingsfile/markers.h"

#include <QList>

namespace clipharvest {

QList<const settingsfile::MarkerSet *> markerSets();

}  // namespace clipharvest
