/*
 * Turns a run's outcome, or the signal that stopped it, into the number the process exits with.
 */
#include "episodelines/exitstatus.h"

namespace episodelines {

int exitStatus(collect::Outcome outcome)
{
    switch (outcome) {
    case collect::Outcome::Done:
        return ExitDone;
    case collect::Outcome::DoneWithFailures:
        return ExitFailureLines;
    case collect::Outcome::NotStarted:
    case collect::Outcome::BrokeOff:
        return ExitNotCompleted;
    }
    // Reached only by a value outside the enum.
    return ExitNotCompleted;
}

int exitStatusForSignal(int signal)
{
    return 128 + signal;
}

}  // namespace episodelines
