// The command line's run limits against the virtual unit: a unit that hangs mid-transfer is given
// up after the silence limit, a line that damages every block ends the run at the resend limit
// with the block named, and without limits (the window) both go on resending.
#include <gtest/gtest.h>

#include <string>

#include "cli/run_exit_status.h"
#include "tests/support/sim_harness.h"

namespace tvu {
namespace {

using testing::SimulatedRun;
using testing::WriteHexFirmware;

struct LimitCase {
  const char* name;
  void (*set)(sim::UnitOptions&);
  RunLimits limits;
  RunEnd end;
  const char* message;
  int blocks_sent;
  int resends;  // -1: a great many
  int minutes = 20;  // how long a run without an end is let go on
};
void PrintTo(const LimitCase& t, std::ostream* os) { *os << t.name; }

class RunLimitEnds : public ::testing::TestWithParam<LimitCase> {};

TEST_P(RunLimitEnds, LimitEndsTheRunWithItsOutcome) {
  const LimitCase& t = GetParam();
  sim::UnitOptions o;
  t.set(o);
  SimulatedRun run(o);
  run.form->ctx->limits = t.limits;
  WriteHexFirmware(run.dir.File("fw.h86"), 40, 5);
  ASSERT_TRUE(run.PrepareUpload(run.dir.File("fw.h86")));
  // A run without an end is cut off by the harness.
  run.Upload(t.minutes * 60 * kTicksPerSecond);
  const RunOutcome& out = run.form->v.Outcome;
  EXPECT_EQ(out.end, t.end) << RunEndName(out.end) << ": " << out.message;
  EXPECT_EQ(out.message, t.message);
  EXPECT_EQ(out.blocks_sent, t.blocks_sent);
  if (t.resends >= 0) {
    EXPECT_EQ(out.resends, t.resends);
  } else {
    EXPECT_GT(out.resends, 100) << "the block goes again and again";
  }
  if (t.end != RunEnd::None) {
    EXPECT_EQ(ExitStatusFor(out), kExitRunFailed);
    EXPECT_EQ(run.form->v.RunState, State::Idle);
    EXPECT_TRUE(run.FailureShown());
  } else {
    EXPECT_NE(run.form->v.RunState, State::Idle) << "still sending";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunLimitEnds,
    ::testing::Values(
        // Hangs at block 12: the engine's own resends at 50 s and 100 s get no answer either.
        LimitCase{"HungUnitGivenUp", [](sim::UnitOptions& o) { o.silent_from_block = 12; }, {120, 25},
                  RunEnd::TimedOut, "No answer from the unit for 120 seconds", 12, 2},
        LimitCase{"HungUnitWithoutLimitIsResentForEver", [](sim::UnitOptions& o) { o.silent_from_block = 12; },
                  {0, 0}, RunEnd::None, "", 12, 23},
        // Every block damaged on the line: block 1 is asked for again and again.
        LimitCase{"BadCableGivenUpAtTheResendLimit", [](sim::UnitOptions& o) { o.corrupt_fraction = 1; },
                  {300, 25}, RunEnd::UploadFailed, "Block 1 was sent again 25 times in a row, upload given up", 1,
                  25},
        LimitCase{"SilenceLimitDoesNotStopAUnitThatAnswers", [](sim::UnitOptions& o) { o.corrupt_fraction = 1; },
                  {1, 0}, RunEnd::None, "", 1, -1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tvu
