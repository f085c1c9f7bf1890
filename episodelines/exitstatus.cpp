#include "episodelines/exitstatus.h"

namespace episodelines {

int exitStatus(webreq::Outcome outcome)
{
    switch (outcome) {
    case webreq::Outcome::Done:
        return ExitDone;
    case webreq::Outcome::DoneWithFailures:
        return ExitFailureLines;
    case webreq::Outcome::NotStarted:
    case webreq::Outcome::BrokeOff:
        return ExitNotCompleted;
    }
    return ExitNotCompleted;
}

int exitStatusForSignal(int signal)
{
    return 128 + signal;
}

}  // namespace episodelines
