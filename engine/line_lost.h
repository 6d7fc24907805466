#pragma once
// A run whose line went away (the adapter unplugged, the far side of the line closed) ends at once
// with a failure that says so, instead of resending into a dead port for ever.
#include <string>

#include "engine/run_context.h"

namespace tvu {

// Called each tick once the window's messages are processed. When the port of a run that is
// talking to the unit was lost: the run ends (files closed, RunState 0) with a message that names
// the port, where the run stood and what that means for the unit's firmware, on the panel in use;
// the outcome says PortLost. Returns true when it ended the run (nothing else is done that tick).
bool EndRunIfLineLost(RunContext& c);

// The message for a run in the current RunState whose port was lost; empty when the state does
// not talk to the unit (opening the port, converting, reporting, finished).
std::string LineLostMessage(const RunContext& c);

}  // namespace tvu
