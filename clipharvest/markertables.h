#pragma once
// Every collector's table of fixed texts (markers, fixed pieces of the addresses it
// builds, offsets tied to a marker, entries per list page), in the order of the
// window's commands. A user whose site renamed a marker overrides it in a
// [markers.<collector>] group of clipharvest.ini; the collectors are site56 (５６专辑
// 正序/反序), site56keys (its 生成), tudou, sina, youku (优酷 正序/反序), youkufeed
// (快速), youkugenerate (生成) and youkuquick (快速生成).

#include "settingsfile/markers.h"

#include <QList>

namespace clipharvest {

QList<const settingsfile::MarkerSet *> markerSets();

}  // namespace clipharvest
