/*
 * Checks the outcome built for a run that is stopped part way. Each row sets up fresh run
 * variables with a state, a kind of run and block counts, calls StoppedOutcome and compares the
 * message. The end kind, the state, the time and the count of blocks sent are checked for each row
 * too.
 */
#include "engine/stopped_run.h"
#include "engine/phases.h"

#include <gtest/gtest.h>

namespace tvu {
namespace {

struct StopCase {
  State state;
  bool main_upload;
  const char* message;
};

// A stop says what it left the unit with, from the part of the work it came in.
TEST(StoppedOutcome, SaysWhatTheStopLeftTheUnitWith) {
  const StopCase cases[] = {
      {State::AwaitReady, true, "Stopped before the upload began: the unit's firmware is unchanged"},
      {State::ReadyToUpload, true, "Stopped before the upload began: the unit's firmware is unchanged"},
      {State::AwaitEraseLine, true, "Stopped at block 0 of 2112; the unit has no working firmware"},
      {State::BlockDialogue, true, "Stopped at block 700 of 2112; the unit has no working firmware"},
      {State::AwaitThankYou, true, "Stopped at block 2112 of 2112; the unit has no working firmware"},
      {State::EndBlocks, true, "Stopped after the upload, before the unit's checksum was compared: not verified"},
      {State::AwaitReboot, true, "Stopped after the upload, before the unit's checksum was compared: not verified"},
      {State::AwaitChecksum, true, "Stopped after the upload, before the unit's checksum was compared: not verified"},
      {State::BootLines, false, "Stopped during the bootstrap; the unit has no working firmware"},
  };
  for (const StopCase& c : cases) {
    RunVars v;
    v.RunState = c.state;
    v.MainUpload = c.main_upload;
    v.BlockTotal = 2112;
    // The dialogue is stopped at 700, the erase phase at 0, and the rest hold 2112. AwaitReady
    // gets 2112 as well, yet its message names no block: before the upload the count is not used.
    v.BlockNumber = c.state == State::BlockDialogue ? 700 : PhaseOf(c.state) == Phase::Erasing ? 0 : 2112;
    v.Outcome.blocks_sent = v.BlockNumber;
    // 0.5 is only passed through to end_time, and it is exact in binary, so comparing with
    // EXPECT_EQ is sound.
    const RunOutcome o = StoppedOutcome(v, 0.5);
    EXPECT_EQ(o.end, RunEnd::Interrupted) << c.state;
    EXPECT_EQ(o.state, c.state);
    EXPECT_EQ(o.end_time, 0.5);
    EXPECT_EQ(o.blocks_sent, v.BlockNumber) << "the counts so far stay";
    EXPECT_EQ(o.message, c.message) << c.state;
  }
}

}  // namespace
}  // namespace tvu
