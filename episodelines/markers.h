#pragma once
// The collectors' tables of fixed texts, named "<program>.<collector>" for --markers.

#include "settingsfile/markers.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>
#include <QString>

namespace episodelines {

struct MarkerTable {
    QString name;  // "flvpicker.youku"
    const settingsfile::MarkerSet *set = nullptr;
};

// Every table of the three programs, program by program in the order of their windows.
QList<MarkerTable> markerTables();
const settingsfile::MarkerSet *findMarkerTable(const QString &name);

// The tables a name stands for: a table's own name, or a command's name for the
// tables its core reads. Empty: neither.
QList<const settingsfile::MarkerSet *> markerTablesNamed(const QString &name);

// The first entry of the tables (in step order) whose text was on none of the pages
// and is no piece of an address asked for: where a run that found nothing stopped
// matching. Numbers are never looked for. Nothing when every entry was found.
struct MarkerMiss {
    QString value;  // the text in force
    QString where;  // "markers.site56 entryStart"
};
std::optional<MarkerMiss> firstMissingMarker(const QList<const settingsfile::MarkerSet *> &tables,
                                             const QList<QByteArray> &pages, const QStringList &addresses);

// What --markers alone writes: one line per table, its name, then the settings file
// and group that adapt it.
QString markerTableListing();

}  // namespace episodelines
