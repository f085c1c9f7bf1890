// A stand-in for clipharvest's marker tables until they are merged; this file goes
// once they are.
#include "settingsfile/markers.h"

#include <QList>

namespace clipharvest {
QList<const settingsfile::MarkerSet *> markerSets()
{
    return {};
}
}  // namespace clipharvest
