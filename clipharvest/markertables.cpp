/*
 * Gathers a pointer to each site's marker table, in sites() order, without copying the tables.
 */
#include "clipharvest/markertables.h"

#include "clipharvest/sites.h"

namespace clipharvest {

QList<const settingsfile::MarkerSet *> markerSets()
{
    QList<const settingsfile::MarkerSet *> all;
    for (const Site &s : sites())
        all.append(&s.markers());
    return all;
}

}  // namespace clipharvest
