#pragma once
// A line lost during the block transfer (a USB adapter that dropped off the bus for a moment)
// need not end the run: the boot block keeps waiting for its block, so the run waits for the
// same device to come back, opens it again with the same settings and goes on where the unit is.
// Outside the block transfer, without a limit, or once the limit has passed, the run ends as a
// lost line always ended it (engine/line_lost.h).
#include <string_view>

#include "engine/run_context.h"

namespace tvu {

// Where the block dialogue goes on once the line is back. A request the unit completed before
// the loss is answered as it would have been (state 67 takes it from the received text); else
// the unit waits for a block it may or may not have had whole, and the last block goes again as
// state 999 sends it (a block the unit already wrote is written again with the same bytes;
// before the first block, the first goes).
struct LineResume {
  State next = State::ResendBlock;
  bool keep_received = false;  // the received text holds the request to answer
};
LineResume ResumeAfterLineBack(std::string_view received);

// Called each tick before the lost line ends a run. Returns true when the tick belonged to the
// wait for the line (nothing else is done that tick). When the line is back the run goes on at
// the next tick, its outcome counting one reconnect more.
bool AwaitLineBack(RunContext& c);

// The operator ends the wait (the window's Stop): the run ends as the lost line would have
// ended it without one.
void StopAwaitingLine(RunContext& c);

}  // namespace tvu
