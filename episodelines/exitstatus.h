#pragma once
// The exit statuses of episodelines, for scripts and schedules.

#include "collect/outcome.h"

#include <QString>

namespace episodelines {

enum ExitStatus : int {
    ExitDone = 0,          // every line collected
    ExitBadInput = 1,      // bad usage or input, said on standard error
    ExitNotCompleted = 2,  // the run could not start or broke off (the lines so far are
                           // written), or the output could not be written
    ExitFailureLines = 3,  // the run finished but wrote failure lines, or left episodes out
    ExitFoundNothing = 4,  // the run collected no episode line
};

// Bad usage or input, found before a run starts (status 1): what is wrong, as standard
// error says it after "episodelines: ".
struct BadInput {
    QString problem;
};

int exitStatus(collect::Outcome outcome);
// 128 + the signal, as a shell reports a process the signal ended.
int exitStatusForSignal(int signal);

}  // namespace episodelines
