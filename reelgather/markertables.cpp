/*
 * Gathers a pointer to each site's marker table, so callers read the tables themselves, not
 * copies.
 */
#include "reelgather/markertables.h"

#include "reelgather/sites.h"

namespace reelgather {

QList<const settingsfile::MarkerSet *> markerSets()
{
    QList<const settingsfile::MarkerSet *> sets;
    for (const Site &site : sites())
        sets.append(&site.markers());
    return sets;
}

}  // namespace reelgather
