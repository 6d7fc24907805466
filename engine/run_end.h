#pragma once
// The start and the end of a run as the engine records them in RunVars::Outcome and tells the
// observer. The states tell the display what to show; these record what it says, as data.
#include <string>
#include <string_view>

#include "engine/run_context.h"

namespace tvu {

// A starter stored a state while the engine was idle: a new run. Its outcome starts empty.
void BeginRun(RunContext& c);

// Ends the run as `end`: the outcome records it with the state that ended it (the current
// RunState), the text shown to the operator and the end time, and the observer is told. A run
// that did not succeed leaves no "do not interrupt" warning on the screen. The caller stores
// the next state (0) itself.
void EndRun(RunContext& c, RunEnd end, std::string_view message = {});
// The same for a wait that ran out: `waiting_for` names what the run waited for.
void EndRunTimedOut(RunContext& c, Wait waiting_for, std::string_view message);

// Ends a run whose step failed: closes what the run opened, RunState 0, and shows the error on
// the panel in use (the port line in the main flow, the history in the factory flow). The outcome
// records `end` (an error, unless the caller knows better) with the message.
void EndRunWithError(RunContext& c, const std::string& message, RunEnd end = RunEnd::Error);

// A run that stopped on the way offers the way back to the start and, in the main flow, the same
// block file again.
void OfferAnotherGo(RunContext& c);

}  // namespace tvu
