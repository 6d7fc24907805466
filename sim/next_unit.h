#pragma once
// The next unit powered up by itself, for a station (or a try of `check`) against the virtual unit
// with no one there to switch units: a while after a run has ended for the unit, the unit is
// switched off and on, as an operator would connect the next one.
//
// The run has ended for the unit when it answered "UPLOAD FAILED", when it hung, or when its
// application runs (after "THANK YOU") and either has answered the checksum query, the program's
// last question, or hears the program at another speed than its own: a program looking for the
// next unit's boot block (or bootstrap loader). A program still waiting to verify the restarted
// unit sends nothing, so it is never cut short. "A while" counts from the unit's last answer:
// the "U"s of a station looking for the next unit go on all along and are no answer.
#include "sim/virtual_unit.h"

namespace tvu::sim {

class NextUnit {
 public:
  explicit NextUnit(double after_ms) : after_ms_(after_ms) {}

  // Looked at every turn of the host's loop; true when the next unit is to power up now (the
  // host power-cycles the unit).
  bool Due(const VirtualUnit& unit);

 private:
  // What the unit has said so far, in the counts that change with each of its answers.
  struct Said {
    Phase phase = Phase::BootBlock;
    int power_cycles = -1;
    int uploads_done = 0;
    int uploads_failed = 0;
    int swr = 0;
    int fcs = 0;
    bool operator==(const Said&) const = default;
  };
  bool RunEnded(const VirtualUnit& unit) const;

  double after_ms_;
  Said said_;
  double since_ms_ = 0;          // when the unit last said something new
  int failed_at_power_up_ = 0;   // UPLOAD FAILED answers before this unit was powered up
  int fcs_at_phase_ = 0;         // checksum answers and bytes at another speed before the phase began
  int garbled_at_phase_ = 0;
};

}  // namespace tvu::sim
