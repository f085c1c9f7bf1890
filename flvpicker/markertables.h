#pragma once
// Every collector's table of fixed texts (markers, fixed pieces of the addresses it
// builds, offsets tied to a marker), in the order of the window's site buttons. A user
// whose site renamed a marker overrides it in a [markers.<collector>] group of
// flvpicker.ini; the collectors are youku, sixroom, shuangtv, tudou, site56, sina, oouu.

#include "settingsfile/markers.h"

#include <QList>

namespace flvpicker {

QList<const settingsfile::MarkerSet *> markerSets();

}  // namespace flvpicker
