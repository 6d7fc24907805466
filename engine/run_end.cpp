/*
 * Fills in the run's outcome from start to end and hands it to the observer; a time-out adds its
 * wait, then takes the common ending.
 */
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
    c.display.Prompt(c.v.MainUpload ? Flow::Main : Flow::Factory, OperatorPrompt::None);
  }
  c.Events().Finished(o);
}

void EndRunTimedOut(RunContext& c, Wait waiting_for, std::string_view message) {
  // Set before EndRun, which passes the outcome to the observer; later would be too late for that
  // report.
  c.v.Outcome.waited_for = waiting_for;
  c.v.Outcome.waiting_for = std::string(WaitText(waiting_for));
  EndRun(c, RunEnd::TimedOut, message);
}

}  // namespace tvu

namespace tvu {

void OfferAnotherGo(RunContext& c) {
  const bool main = c.v.MainUpload;
  c.Offer([main](Offers& o) {
    o.back_to_start = true;
    // A factory run leaves repeat_upload as it was; it is not cleared here.
    if (main) o.repeat_upload = true;
  });
}

}  // namespace tvu
