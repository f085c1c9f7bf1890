#pragma once
// The runs of one command line: the command once per address, into standard output
// or -o's file, each run's status said why it is not 0.

#include "episodelines/command.h"
#include "episodelines/exitstatus.h"
#include "episodelines/options.h"
#include "episodelines/output.h"

#include <QStringList>

#include <optional>

namespace episodelines {

// What the command line asks of every run of one command.
struct RunSetup {
    const Command *command = nullptr;
    Format format = Format::Text;
    bool lf = false;
    bool quiet = false;
};

// The shell's options of a run (-a, --archive, --timeout, --verbose) put in force: the
// addresses to collect in *addresses, or what is wrong with them.
std::optional<BadInput> readShellOptions(const CommandLine &line, const Command &command, const QString &address,
                                         QStringList *addresses);

// Every run of the command, one per address: the worst status of them; a stop, or
// output that cannot be written, ends them all.
int runAll(const CommandLine &line, const RunSetup &setup, Arguments args, const QStringList &addresses);

}  // namespace episodelines
