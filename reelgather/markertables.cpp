#include "reelgather/markertables.h"

namespace reelgather {

QList<const settingsfile::MarkerSet *> markerSets()
{
    return {&youkuMarkers(), &site56Markers(), &tudouMarkers()};
}

}  // namespace reelgather
