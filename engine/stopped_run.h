#pragma once
// A run the operator stops (Ctrl-C, a hang-up, the station ending) has no end of its own: this
// is the end it is given, saying what the stop leaves the unit with.
#include "session/run_outcome.h"
#include "session/run_vars.h"

namespace tvu {

// The outcome so far, ended as stopped in the current state, with what that means for the
// unit's flash: unchanged before the erase, no working firmware while it is erased or written
// (or a bootstrap is under way), written but not verified once the last block was thanked for.
RunOutcome StoppedOutcome(const RunVars& v, double end_time);

}  // namespace tvu
