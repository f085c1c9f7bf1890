#pragma once
// The collectors' tables of fixed texts, named "<program>.<collector>" for --markers.

#include "settingsfile/markers.h"

#include <QList>
#include <QString>

namespace episodelines {

struct MarkerTable {
    QString name;  // "flvpicker.youku"
    const settingsfile::MarkerSet *set = nullptr;
};

// Every table of the three programs, program by program in the order of their windows.
QList<MarkerTable> markerTables();
const settingsfile::MarkerSet *findMarkerTable(const QString &name);

// What --markers alone writes: one line per table, its name, then the settings file
// and group that adapt it.
QString markerTableListing();

}  // namespace episodelines
