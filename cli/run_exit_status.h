#pragma once
// The command line's exit status for a run, from its outcome alone (never from what a window shows).
#include "cli/commands.h"
#include "session/run_outcome.h"

namespace tvu {

inline int ExitStatusFor(const RunOutcome& outcome) {
  switch (outcome.end) {
    case RunEnd::Completed:
    case RunEnd::ChecksumsMatch: return kExitOk;
    case RunEnd::Refused: return kExitUsage;
    case RunEnd::Interrupted: return kExitStopped;
    case RunEnd::None:  // the run did not end: nothing says the unit holds the firmware
    case RunEnd::ChecksumsDifferent:
    case RunEnd::UploadFailed:
    case RunEnd::Halted:
    case RunEnd::TimedOut:
    case RunEnd::UnexpectedResponse:
    case RunEnd::PortNotOpened:
    case RunEnd::PortLost:
    case RunEnd::Error: return kExitRunFailed;
  }
  return kExitRunFailed;
}

}  // namespace tvu
