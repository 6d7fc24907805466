#include "engine/engine.h"

#include <exception>
#include <string>

#include "base/file_error.h"
#include "engine/line_back.h"
#include "engine/line_lost.h"
#include "engine/run_end.h"
#include "engine/states.h"

namespace tvu {

namespace {

struct FlagDuring {
  bool& flag;
  explicit FlagDuring(bool& f) : flag(f) { flag = true; }
  ~FlagDuring() { flag = false; }
  FlagDuring(const FlagDuring&) = delete;
  FlagDuring& operator=(const FlagDuring&) = delete;
};

}  // namespace

void Engine::Timer1Timer() {
  // A modal message box shown inside a tick lets further timer events through; they must not
  // perform a state while the first tick is still inside one.
  if (in_tick_) return;
  const FlagDuring tick(in_tick_);
  if (ProcessMessages) ProcessMessages();
  LogAndPerform();
}

void Engine::StepOnMessage() {
  // Inside a tick the line is there for the tick's own step (it came while messages were
  // processed, or while a modal box was open).
  if (!c_.fast_transfer || in_tick_) return;
  if (!BlockRequestWaiting(c_)) return;
  const FlagDuring step(in_tick_);
  const FlagDuring no_tick(c_.between_ticks);
  LogAndPerform();
}

void Engine::LogAndPerform() {
  try {
    if (AwaitLineBack(c_) || EndRunIfLineLost(c_)) return;
    c_.CaptureWrite(std::to_string(StateNumber(c_.v.RunState)), "[pn]");
    Perform();
  } catch (const std::exception& e) {
    // The run cannot go on the way it was: end it once, instead of failing again every tick.
    // An unfit input file (a bad record, nothing to upload) is refused: nothing reached the unit.
    const bool refused = IsConversionState(c_.v.RunState) && dynamic_cast<const InputError*>(&e) != nullptr;
    EndRunWithError(c_, e.what(), refused ? RunEnd::Refused : RunEnd::Error);
    if (ReportError) ReportError(e.what());
  }
}

void Engine::Perform() {
  FollowState();
  const State state = c_.v.RunState;
  if (state == State::Idle) return;
  PerformPortState(c_, state) || PerformConversionState(c_, state) || PerformUploadState(c_, state) ||
      PerformFactoryState(c_, state);
  FollowState();
}

void Engine::FollowState() {
  const State now = c_.v.RunState;
  if (now == followed_state_) return;
  // A state stored while the engine was idle, or after the last run ended, comes from a
  // starter: a new run begins.
  if (now != State::Idle && (followed_state_ == State::Idle || c_.v.Outcome.ended())) BeginRun(c_);
  const State from = followed_state_;
  followed_state_ = now;
  c_.Events().StateEntered(from, now);
}

}  // namespace tvu
