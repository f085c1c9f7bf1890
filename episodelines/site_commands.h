#pragma once
// The rule sites of episodelines: "site.<name>" runs the [site.<name>] section of the
// rule file (--sites FILE, or ${XDG_CONFIG_HOME:-~/.config}/episodelines/sites.ini)
// as a command like any built-in collector.

#include "episodelines/command.h"

#include <optional>

namespace episodelines {

// True for a name that asks for a rule site.
bool isSiteName(const QString &name);

// The command of the rule site `name` ("site.album56") in the file (empty: the default
// file), or nullopt with the problem in *problem: the file is unusable, has no such
// section, or the rule cannot work (the section and key named). With explain, the run
// shows each of its steps on standard error.
std::optional<Command> siteCommand(const QString &name, const QString &file, bool explain, QString *problem);

// --list's lines for the rule sites of the file: name, file, "address", a tab apart.
QString siteListing(const QString &file);

}  // namespace episodelines
