#include "reelgather/markertables.h"

namespace reel {

QList<const settingsfile::MarkerSet *> markerSets()
{
    return {&youkuMarkers(), &site56Markers(), &tudouMarkers()};
}

}  // namespace reel
