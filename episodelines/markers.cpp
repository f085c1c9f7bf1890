#include "episodelines/markers.h"

#include "clipharvest/markertables.h"
#include "flvpicker/markertables.h"
#include "reelgather/markertables.h"

namespace episodelines {

QList<MarkerTable> markerTables()
{
    QList<MarkerTable> all;
    for (const auto &sets : {flv::markerSets(), clipharvest::markerSets(), reel::markerSets()})
        for (const settingsfile::MarkerSet *set : sets)
            all.append({set->program() + u'.' + set->collector(), set});
    return all;
}

const settingsfile::MarkerSet *findMarkerTable(const QString &name)
{
    for (const MarkerTable &t : markerTables())
        if (t.name == name)
            return t.set;
    return nullptr;
}

QString markerTableListing()
{
    QString out;
    for (const MarkerTable &t : markerTables())
        out += QStringLiteral("%1\t%2.ini [%3]\n").arg(t.name, t.set->program(), t.set->group());
    return out;
}

}  // namespace episodelines
