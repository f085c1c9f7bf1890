#pragma once
// The [network] section of a program's settings file, read into the fetch engine's
// own settings.

#include "webreq/engine.h"

#include <QString>

namespace settingsfile {

// Reads [network] connections, retries and pause from the program's settings file
// (with its command-line overrides). A missing key takes its default silently; a value
// out of range or not a whole number takes the key's default and is told once on
// standard error.
webreq::NetworkSettings readNetworkSettings(const QString &program);

}  // namespace settingsfile
