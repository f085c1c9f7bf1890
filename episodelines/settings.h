#pragma once
// The settings of a run: the program's own INI file or --config's, with --set and the
// options that stand for a setting (--connections, --user-agent...) on top.

#include "episodelines/exitstatus.h"
#include "episodelines/options.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace episodelines {

// The groups and keys a program reads, its marker tables' among them.
QMap<QString, QStringList> settingKeys(const QString &program);

// Puts the command line's settings in force for the program: nothing, or what makes
// them unusable. A setting the program does not read is told once and changes nothing.
std::optional<BadInput> applySettings(const CommandLine &line, const QString &program);

}  // namespace episodelines
