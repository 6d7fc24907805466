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
        // Far more seconds than ticks fit in an int: still a limit, not an end at once.
        LimitCase{"HugeLimitIsNoEndAtOnce", [](sim::UnitOptions& o) { o.silent_from_block = 12; },
                  {107374183, 0}, RunEnd::None, "", 12, 23},
        // Every block damaged on the line: block 1 is asked for again and again.
        LimitCase{"BadCableGivenUpAtTheResendLimit", [](sim::UnitOptions& o) { o.corrupt_fraction = 1; },
                  {300, 25}, RunEnd::UploadFailed, "Block 1 was sent again 25 times in a row, upload given up", 1,
                  25},
        LimitCase{"SilenceLimitDoesNotStopAUnitThatAnswers", [](sim::UnitOptions& o) { o.corrupt_fraction = 1; },
                  {1, 0}, RunEnd::None, "", 1, -1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The silence limit is seconds of the clock: with a timer of 5 ms instead of 50 ms the unit still
// gets its 20 seconds, not a tenth of them.
class SilenceLimitSeconds : public ::testing::TestWithParam<double> {};

TEST_P(SilenceLimitSeconds, AreSecondsOfTheClockWhateverTheTick) {
  sim::UnitOptions o;
  o.silent_from_block = 12;
  o.pacing = false;
  testing::SimMode mode;
  mode.tick_ms = GetParam();
  SimulatedRun run(o, true, mode);
  run.form->ctx->limits = {20, 0};
  WriteHexFirmware(run.dir.File("fw.h86"), 40, 5);
  ASSERT_TRUE(run.PrepareUpload(run.dir.File("fw.h86")));
  const double started = run.clock.SteadySeconds();
  run.Upload(static_cast<int>(60 * 1000 / GetParam()));
  const double took = run.clock.SteadySeconds() - started;
  const RunOutcome& out = run.form->v.Outcome;
  EXPECT_EQ(out.end, RunEnd::TimedOut) << out.message;
  EXPECT_EQ(out.message, "No answer from the unit for 20 seconds");
  EXPECT_EQ(out.blocks_sent, 12);
  // The handshake, the erase and 11 answered blocks come before the silence.
  EXPECT_GE(took, 20.0);
  EXPECT_LT(took, 22.0);
}

INSTANTIATE_TEST_SUITE_P(TickMs, SilenceLimitSeconds, ::testing::Values(50.0, 5.0),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)) + "ms"; });

}  // namespace
}  // namespace tvu
