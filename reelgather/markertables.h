#pragma once
// The fixed texts of reelgather's collectors, one table per collector, in the order of
// the window's commands. A user adapts a collector to a changed site by naming the new
// text in the [markers.<collector>] group of reelgather.ini.

#include "settingsfile/markers.h"

#include <QList>

namespace reelgather {

// "youku" (Command1), "site56" (Command2), "tudou" (Command3).
const settingsfile::MarkerSet &youkuMarkers();
const settingsfile::MarkerSet &site56Markers();
const settingsfile::MarkerSet &tudouMarkers();

QList<const settingsfile::MarkerSet *> markerSets();

}  // namespace reelgather
