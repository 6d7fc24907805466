#pragma once
// Limits a front end sets on a run's block transfer. The window sets none: a unit that falls
// silent is sent its block again without end, as it always was. The command line and the
// station give up, so that a script ends.
namespace tvu {

struct RunLimits {
  // The run ends as a time-out when the unit has sent nothing for this long during the block
  // transfer (0: no limit).
  int give_up_after_seconds = 0;
  // The run ends as a failure when one block has to be sent again more than this many times in
  // a row (0: no limit).
  int max_resends = 0;
  // When the line is lost during the block transfer (a USB adapter that dropped off the bus), the
  // run waits this long for the same device to come back and goes on where the unit is (0: the
  // run ends at once, as it always did).
  int reconnect_within_seconds = 0;
};

}  // namespace tvu
