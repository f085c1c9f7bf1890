#include "clipharvest/markertables.h"

#include "clipharvest/sina.h"
#include "clipharvest/site56.h"
#include "clipharvest/tudou.h"
#include "clipharvest/youku.h"
#include "clipharvest/youkufeed.h"

namespace clipharvest {

QList<const settingsfile::MarkerSet *> markerSets()
{
    return {&site56::albumMarkers(), &site56::keyMarkers(), &tudou::markers(),         &sina::markers(),
            &youku::listMarkers(),   &youkufeed::markers(), &youku::generateMarkers(), &youku::quickMarkers()};
}

}  // namespace clipharvest
