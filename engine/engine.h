#pragma once
// The run state machine: every activity that takes longer than a moment is a chain of states,
// one step per 50 ms tick of the window's timer. The engine counts ticks and never sleeps.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/run_context.h"

namespace tvu {

class Engine {
 public:
  explicit Engine(RunContext& ctx) : c_(ctx) {}

  // Step 1 of every tick: let the window process its messages (serial notifications among them).
  std::function<void()> ProcessMessages;
  // How the front end reports an error that ended a run (a message box, an "error:" line).
  std::function<void(const std::string& message)> ReportError;

  // The timer's tick: process messages, log the state with "[pn]", perform the state once.
  // A tick that arrives while one is running (a modal box inside a tick) does nothing.
  void Timer1Timer();

  // Performs one state (step 3 of the tick); exposed for front ends that step conversion states
  // back to back.
  void Perform();

  // Called when a line from the unit has been taken into RxText (the serial component's receive
  // notification). With fast transfer, in the block dialogue, a whole request line is acted on
  // now, between ticks: logged with "[pn]" as a tick would, performed, and counted as no tick.
  // Otherwise, and inside a tick (whose own step follows), it does nothing.
  void StepOnMessage();

  RunContext& context() { return c_; }

 private:
  // Tells the observer when RunState changed since it was last looked at (once per change, by a
  // state or by a starter) and begins a run when the engine was idle.
  void FollowState();
  // Steps 2 and 3 of a tick: waits for a line lost in the block transfer to come back, or ends
  // a run whose line was lost, logs the state, performs it; an
  // error ends the run once.
  void LogAndPerform();
  RunContext& c_;
  State followed_state_ = State::Idle;
  bool in_tick_ = false;
};

}  // namespace tvu
