#pragma once
// Settings of the collection assistant, from settingsfile::path("clipharvest")
// (${XDG_CONFIG_HOME:-~/.config}/clipharvest.ini unless overridden). A missing file or
// key gives the built-in default; so does, for every key, a file that is malformed or
// cannot be read, and, for its key, a [sites] value that is not an absolute http or
// https address. Each such problem is told once on standard error.

#include <QString>

namespace clipharvest {

struct Settings {
    QString site56;   // [sites] site56
    QString tudou;    // [sites] tudou
    QString sina;     // [sites] sina
    QString youku;    // [sites] youku
    QString info1;    // [notes] info1: first movie-information site of the note box
    QString info2;    // [notes] info2
    QString scratch;  // [files] scratch: path of the scratch file
};

// The scratch file's path when no setting names one: a per-user data folder.
QString defaultScratchPath();
Settings loadSettings();

}  // namespace clipharvest
