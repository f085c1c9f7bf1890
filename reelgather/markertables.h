#pragma once
// The fixed texts of reelgather's collectors, one table per collector (Site::markers),
// in the order of the window's tabs. A user adapts a collector to a changed site by
// naming the new text in the [markers.<collector>] group of reelgather.ini.

#include "settingsfile/markers.h"

#include <QList>

namespace reelgather {

QList<const settingsfile::MarkerSet *> markerSets();

}  // namespace reelgather
