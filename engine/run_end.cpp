#include "engine/run_end.h"

namespace tvu {

void BeginRun(RunContext& c) {
  c.v.Outcome = RunOutcome{};
  c.v.Outcome.start_time = c.clock.TimeOfDay();
}

void EndRun(RunContext& c, RunEnd end, std::string_view message) {
  RunOutcome& o = c.v.Outcome;
  o.end = end;
  o.state = c.v.RunState;
  o.message = std::string(message);
  o.end_time = c.clock.TimeOfDay();
  if (!IsSuccess(end)) {
    // Nothing is under way any more: the warning set when the transfer started goes.
    if (c.v.MainUpload) {
      c.ui.Label10.caption.clear();
    } else {
      c.ui.Label16.caption.clear();
    }
  }
  c.Events().Finished(o);
}

void EndRunTimedOut(RunContext& c, std::string_view waiting_for, std::string_view message) {
  c.v.Outcome.waiting_for = std::string(waiting_for);
  EndRun(c, RunEnd::TimedOut, message);
}

}  // namespace tvu
