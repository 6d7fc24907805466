/*
 * Builds the final outcome for a run stopped midway, choosing its message from the current state
 * alone; the run variables stay unchanged and no observer is told.
 */
#include "engine/stopped_run.h"

#include <string>

#include "engine/phases.h"

namespace tvu {

RunOutcome StoppedOutcome(const RunVars& v, double end_time) {
  // Starting from a copy keeps the start time and the block and resend counts gathered so far.
  RunOutcome o = v.Outcome;
  o.end = RunEnd::Interrupted;
  o.state = v.RunState;
  o.end_time = end_time;
  const State s = v.RunState;
  const Phase p = PhaseOf(s);
  if (InBootstrap(s)) {
    o.message = "Stopped during the bootstrap; the unit has no working firmware";
  } else if (s == State::EndBlocks || p == Phase::Querying) {
    // The unit has thanked for the last block: its flash is written.
    o.message = "Stopped after the upload, before the unit's checksum was compared: not verified";
  } else if (WritesFlash(s)) {
    // BlockNumber is the last block sent, not one the unit has confirmed; it is 0 from "GO" until
    // the first block goes out.
    o.message = "Stopped at block " + std::to_string(v.BlockNumber) + " of " + std::to_string(v.BlockTotal) +
                "; the unit has no working firmware";
  } else {
    o.message = "Stopped before the upload began: the unit's firmware is unchanged";
  }
  return o;
}

}  // namespace tvu
