#pragma once
// Every collector's table of fixed texts (markers, fixed pieces of the addresses it
// builds, offsets tied to a marker), in the order of the site table (sites.h). A user
// whose site renamed a marker overrides it in a [markers.<collector>] group of
// flvpicker.ini; a table's collector name is its site's sample key.

#include "settingsfile/markers.h"

#include <QList>

namespace flvpicker {

QList<const settingsfile::MarkerSet *> markerSets();

}  // namespace flvpicker
