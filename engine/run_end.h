#pragma once
// The start and the end of a run as the engine records them in RunVars::Outcome and tells the
// observer. Captions are set by the states; these record what the captions say, as data.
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
void EndRunTimedOut(RunContext& c, std::string_view waiting_for, std::string_view message);

}  // namespace tvu
