/*
 * Resolves names to marker tables and uses the tables to find where a run stopped matching. The
 * table list is rebuilt on each call from the three programs' sets, and the lookups search it
 * linearly. A name resolves through findMarkerTable first and through the command list second, and
 * firstMissingMarker then takes the sets found.
 */
#include "episodelines/markers.h"

#include "clipharvest/markertables.h"
#include "episodelines/command.h"
#include "flvpicker/ansi.h"
#include "flvpicker/markertables.h"
#include "reelgather/markertables.h"

#include <algorithm>

namespace episodelines {

QList<MarkerTable> markerTables()
{
    QList<MarkerTable> all;
    for (const auto &sets : {flvpicker::markerSets(), clipharvest::markerSets(), reelgather::markerSets()})
        for (const settingsfile::MarkerSet *set : sets)
            all.append({set->program() + u'.' + set->collector(), set});
    return all;
}

const settingsfile::MarkerSet *findMarkerTable(const QString &name)
{
    // The list is a temporary, but the pointer handed back is the set's own address, not that of a
    // row.
    for (const MarkerTable &t : markerTables())
        if (t.name == name)
            return t.set;
    return nullptr;
}

QList<const settingsfile::MarkerSet *> markerTablesNamed(const QString &name)
{
    if (const settingsfile::MarkerSet *set = findMarkerTable(name))
        return {set};
    QList<const settingsfile::MarkerSet *> sets;
    // A table name the command holds that matches no table is dropped, so the result can be
    // shorter than the command's list.
    if (const Command *command = findCommand(name))
        for (const QString &table : command->markerTables)
            if (const settingsfile::MarkerSet *set = findMarkerTable(table))
                sets.append(set);
    return sets;
}

std::optional<MarkerMiss> firstMissingMarker(const QList<const settingsfile::MarkerSet *> &tables,
                                             const QList<QByteArray> &pages, const QStringList &addresses)
{
    for (const settingsfile::MarkerSet *set : tables) {
        // The defaults give the names, kinds and order; the text searched for is the one load()
        // puts in force.
        const settingsfile::Markers inForce = set->load();
        for (const settingsfile::MarkerDef &def : set->defaults()) {
            if (def.kind == settingsfile::MarkerKind::Number)
                continue;
            const QString value = inForce.text(def.name);
            if (value.isEmpty())
                continue;
            const auto inAddress = [&value](const QString &a) { return a.contains(value); };
            if (std::any_of(addresses.cbegin(), addresses.cend(), inAddress))
                continue;
            // Pages come in UTF-8 or in the GBK of the older sites.
            const QByteArray utf8 = value.toUtf8();
            const QByteArray gbk = flvpicker::toGbk(value);
            const auto onPage = [&](const QByteArray &page) { return page.contains(utf8) || page.contains(gbk); };
            // With no pages at all this is true, so the first text that is in no address is
            // reported.
            if (std::none_of(pages.cbegin(), pages.cend(), onPage))
                return MarkerMiss{value, set->group() + u' ' + def.name};
        }
    }
    return std::nullopt;
}

QString markerTableListing()
{
    QString out;
    for (const MarkerTable &t : markerTables())
        out += QStringLiteral("%1\t%2.ini [%3]\n").arg(t.name, t.set->program(), t.set->group());
    return out;
}

}  // namespace episodelines
