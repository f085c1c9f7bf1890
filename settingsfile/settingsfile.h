#pragma once
// The checks every program makes on its settings file: whether QSettings could use the
// file at all, and telling the user once about each setting that was passed over.

#include <QString>

class QSettings;

namespace settingsfile {

// Why QSettings finds the file unusable ("not a valid settings file", "cannot be
// read"), or the empty text when it is fine.
QString fileFault(QSettings &ini);

// Writes the line to standard error the first time it is given in this process.
// Settings are read again for every window and run; the user hears of each problem once.
void warnOnce(const QString &line);

}  // namespace settingsfile
