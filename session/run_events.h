#pragma once
// What the engine tells its front ends while a run goes on. The engine emits, the front end
// decides what to show: the command line prints progress from these, a station keeps its
// per-port line, a record is written from the outcome. Every call has an empty default, so an
// observer overrides only what it shows.
#include <cstdint>
#include <string_view>

#include "session/run_outcome.h"
#include "session/waits.h"

namespace tvu {

enum class ResendReason : std::uint8_t {
  Requested,  // the unit asked for the block again ("RESEND BLOCK")
  NoAnswer,   // the unit did not ask for the next block in time
  Unknown,    // the unit answered with a line the program does not know
  LineBack,   // the line was lost and came back: the unit may not have received the block
};

class RunEvents {
 public:
  virtual ~RunEvents() = default;
  // The run moved to another state (called once per change, not once per tick).
  virtual void StateEntered(State /*from*/, State /*to*/) {}
  // Block `number` (1-based) of `total` went out for the first time.
  virtual void BlockSent(std::int32_t /*number*/, std::int32_t /*total*/) {}
  // Block `number` went out again.
  virtual void BlockResent(std::int32_t /*number*/, std::int32_t /*total*/, ResendReason /*why*/) {}
  // A reply line the current state was waiting for came.
  virtual void ReplyReceived(std::string_view /*reply*/) {}
  // A whole second passed in a wait with no answer (`seconds` so far, out of `limit`).
  virtual void Waiting(Wait /*what*/, int /*seconds*/, int /*limit*/) {}
  // The line was lost in the block transfer and the run waits for it to come back: once as the
  // wait begins (`seconds` 0) and once each whole second after, out of `limit`.
  virtual void LineWaiting(int /*seconds*/, int /*limit*/) {}
  // The lost line is back after `seconds`, open again with the same settings.
  virtual void LineBack(double /*seconds*/) {}
  // The run ended.
  virtual void Finished(const RunOutcome& /*outcome*/) {}
};

}  // namespace tvu
