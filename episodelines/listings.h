#pragma once
// What episodelines answers without running a command: --help, --version, --list and
// --markers.

#include "episodelines/options.h"

#include <optional>

namespace episodelines {

// The status of the answer the command line asks for, written; nothing when it asks
// for none and names a command to run.
std::optional<int> answerListing(const CommandLine &line);

}  // namespace episodelines
