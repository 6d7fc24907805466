// Whole runs against the virtual unit, judged from the run's typed outcome alone: how each run
// ends, what it counted, and the command line's exit status for it. The window's texts are
// checked only to agree with the outcome.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cli/run_exit_status.h"
#include "firmware/unit_images.h"
#include "tests/support/hex_expect.h"
#include "tests/support/sim_harness.h"

namespace tvu {
namespace {

using testing::RecordingEvents;
using testing::SimulatedRun;
using testing::WriteHexFirmware;

// One row of the main-upload table: the unit's faults and the outcome they must lead to. Rows are
// filled by position, so a new field must go in at the same place in each row, or at the end with
// a default, as unit_connected does.
struct EndCase {
  const char* name;
  int blocks;
  void (*set)(sim::UnitOptions&);
  RunEnd end;
  std::int16_t state;        // the state that ended the run
  const char* message;       // the failure text ("" on success)
  const char* waiting_for;   // for a time-out
  int exit_status;
  int blocks_sent;           // -1: all of them
  int resends;
  int erase_errors;
  bool asked_unit;           // the checksum queries ran
  bool unit_connected = true;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of EndCase.
// Without it a failing case is listed as raw bytes.
void PrintTo(const EndCase& t, std::ostream* os) { *os << t.name; }

// The rows without a fault point here, so the tests can call the setter with no check for null.
void Nothing(sim::UnitOptions&) {}

// The checksum the conversion showed ("Data file conversion complete, chksum=XXXX").
std::string ConvertedChecksum(const SimulatedRun& run) {
  const std::string& caption = run.form->ui.Label12.caption;
  // The 7 added below is the length of "chksum="; the rest of the caption is returned, so
  // "chksum=1A2B" gives "1A2B". A caption without the mark gives an empty string.
  const std::size_t at = caption.find("chksum=");
  return at == std::string::npos ? std::string() : caption.substr(at + 7);
}

// No warning may say an upload is under way once the run has ended: Label10 on the main
// upload's run panel, Label16 on the factory panel.
void ExpectNoWarning(const Form1Controls& ui, bool main_upload) {
  EXPECT_NE((main_upload ? ui.Label10 : ui.Label16).caption, "DO NOT INTERRUPT UPLOAD");
}

class UploadEnds : public ::testing::TestWithParam<EndCase> {};

// Prepares the port and file, runs the upload to idle, then holds the outcome against the row
// field by field. Expectations that follow from others, such as the totals and the file checksum,
// are worked out here and have no column in the table.
TEST_P(UploadEnds, OutcomeSaysHowTheRunEnded) {
  const EndCase& t = GetParam();
  sim::UnitOptions o;
  t.set(o);
  SimulatedRun run(o, t.unit_connected);
  RecordingEvents events;
  // Attached before the preparation, so an end reported too early would also be counted in
  // events.finished.
  run.form->ctx->events = &events;
  WriteHexFirmware(run.dir.File("fw.h86"), t.blocks, 21);
  ASSERT_TRUE(run.PrepareUpload(run.dir.File("fw.h86")));
  // Taken before the upload, so the comparison further down rests on what the conversion showed
  // and not on a caption set during the run.
  const std::string file_checksum = ConvertedChecksum(run);
  EXPECT_FALSE(run.form->v.Outcome.ended()) << "the port and the conversion are no end";
  // The tick count is kept to check the run's duration below.
  const int ticks = run.Upload();
  ASSERT_EQ(run.form->v.RunState, State::Idle);

  const RunOutcome& out = run.form->v.Outcome;
  EXPECT_EQ(out.end, t.end) << RunEndName(out.end) << ": " << out.message;
  EXPECT_EQ(out.state, State{t.state});
  EXPECT_EQ(out.message, t.message);
  EXPECT_EQ(out.waiting_for, t.waiting_for);
  EXPECT_EQ(ExitStatusFor(out), t.exit_status);
  EXPECT_EQ(out.succeeded(), t.exit_status == kExitOk);
  // Without a unit the run ends before any block is due, so blocks_total stays 0 even though the
  // file of that row holds 3 blocks.
  const bool transferred = t.unit_connected;
  EXPECT_EQ(out.blocks_total, transferred ? t.blocks : 0);
  EXPECT_EQ(out.blocks_sent, t.blocks_sent < 0 ? t.blocks : t.blocks_sent);
  EXPECT_EQ(out.resends, t.resends);
  EXPECT_EQ(out.erase_errors, t.erase_errors);
  // The file checksum is expected once all blocks have gone out, even if the run then fails: the
  // silent application still leaves it set. A transfer broken off part way, or one that never
  // began, leaves it empty.
  if (out.end != RunEnd::UploadFailed && transferred) {
    EXPECT_EQ(out.file_checksum, file_checksum);
  } else {
    EXPECT_EQ(out.file_checksum, "");
  }
  if (t.asked_unit) {
    EXPECT_EQ(out.unit_software, "1.01");
    EXPECT_EQ(out.unit_checksum.size(), 4u);
    // Checks both directions: the sums must be equal when the run ends in ChecksumsMatch and must
    // differ when it ends in ChecksumsDifferent.
    EXPECT_EQ(out.unit_checksum == file_checksum, t.end == RunEnd::ChecksumsMatch);
  } else {
    EXPECT_EQ(out.unit_software, "");
    EXPECT_EQ(out.unit_checksum, "");
  }
  // The run began at "Start Upload" and ended on its last tick.
  EXPECT_NEAR(out.start_time, run.form->v.StartTime, 0.06 / 86400);
  // Times are in days, so 86400 turns the difference into seconds. Ticks are 0.05 s apart and the
  // first marks the start, hence one less: 101 ticks make 5.00 s. The tolerance is a little more
  // than one tick.
  EXPECT_NEAR((out.end_time - out.start_time) * 86400, (ticks - 1) * 0.05, 0.06);

  // The observer heard of the end once, with the same outcome.
  ASSERT_EQ(events.finished.size(), 1u);
  // Index 0 exists here because the size assertion above leaves the test when it fails.
  EXPECT_EQ(events.finished[0].end, out.end);
  EXPECT_EQ(events.finished[0].blocks_sent, out.blocks_sent);
  // The failure the outcome names is what the window shows.
  if (!out.succeeded()) {
    EXPECT_TRUE(run.FailureShown());
    ExpectNoWarning(run.form->ui, true);
  }
}

// The block count picks the path: 5 or 8 blocks finish as Completed with no checksum query, while
// 2000 bring the query and with it a match, a mismatch or a time-out. A failure at block 3 expects
// 3 blocks sent, so the failed block counts as sent. The state alone does not tell the ends apart:
// 82 goes with Completed, ChecksumsMatch and ChecksumsDifferent, and 99 with both time-outs.
INSTANTIATE_TEST_SUITE_P(
    Table, UploadEnds,
    ::testing::Values(
        EndCase{"CompletedWithoutQuery", 5, Nothing, RunEnd::Completed, 82, "", "", kExitOk, -1, 0, 0, false},
        EndCase{"CompletedAfterResendsAndEraseErrors", 8,
                [](sim::UnitOptions& o) {
                  // The next three faults cost one resend each, which makes the 3 expected; the
                  // two erase errors are counted apart from them.
                  o.corrupt_block_n = 2;       // answered "RESEND BLOCK"
                  o.drop_reply_n = 4;          // no answer: sent again after the silence
                  o.unknown_line_at_block = 6; // a line the program does not know
                  o.erase_errors = 2;
                },
                RunEnd::Completed, 82, "", "", kExitOk, -1, 3, 2, false},
        EndCase{"ChecksumsMatch", 2000, Nothing, RunEnd::ChecksumsMatch, 82, "", "", kExitOk, -1, 0, 0, true},
        EndCase{"ChecksumsDifferent", 2000, [](sim::UnitOptions& o) { o.wrong_flash_checksum = true; },
                RunEnd::ChecksumsDifferent, 82, "Checksums different, Upload failed", "", kExitRunFailed, -1, 0, 0,
                true},
        EndCase{"UploadFailed", 6, [](sim::UnitOptions& o) { o.fail_upload_at_block = 3; }, RunEnd::UploadFailed, 83,
                "Upload failed", "", kExitRunFailed, 3, 0, 0, false},
        EndCase{"TimedOutWaitingForTheApplication", 2000, [](sim::UnitOptions& o) { o.silent_application = true; },
                RunEnd::TimedOut, 99, "Timed out waiting for SWR=", "waiting for SWR=", kExitRunFailed, -1, 0, 0,
                false},
        EndCase{"TimedOutWithoutReady", 3, Nothing, RunEnd::TimedOut, 99, "Timed out waiting for response",
                "waiting for response", kExitRunFailed, 0, 0, 0, false, /*unit_connected=*/false}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds a unit set up for the factory run, holding the loader images from the firmware library to
// compare with. The row's setter runs last, so a fault can override what is set here.
sim::UnitOptions FactoryUnit(void (*set)(sim::UnitOptions&)) {
  sim::UnitOptions o;
  o.jumpers_fitted = true;
  o.loader1 = testing::HexBytes(firmware::Loader1Hex());
  // The pieces are decoded one by one and joined in their given order, since the unit holds loader
  // 2 as one run of bytes.
  for (const std::string& piece : firmware::Loader2Pieces()) {
    const auto bytes = testing::HexBytes(piece);
    o.loader2.insert(o.loader2.end(), bytes.begin(), bytes.end());
  }
  set(o);
  return o;
}

// Has no counts of resends or erase errors, unlike EndCase; the blocks are checked against the
// run's own total instead.
struct FactoryEndCase {
  const char* name;
  void (*set)(sim::UnitOptions&);
  RunEnd end;
  std::int16_t state;
  const char* message;
  const char* waiting_for;
  int exit_status;
};
void PrintTo(const FactoryEndCase& t, std::ostream* os) { *os << t.name; }

class FactoryEnds : public ::testing::TestWithParam<FactoryEndCase> {};

TEST_P(FactoryEnds, OutcomeSaysHowTheRunEnded) {
  const FactoryEndCase& t = GetParam();
  SimulatedRun run(FactoryUnit(t.set));
  ASSERT_TRUE(run.PrepareFactory());
  EXPECT_FALSE(run.form->v.Outcome.ended());
  run.Factory();
  ASSERT_EQ(run.form->v.RunState, State::Idle);
  const RunOutcome& out = run.form->v.Outcome;
  EXPECT_EQ(out.end, t.end) << RunEndName(out.end) << ": " << out.message;
  EXPECT_EQ(out.state, State{t.state});
  // Compares only the beginning, because some messages go on with details of the run: "Got C161
  // response: " is followed by what came back. A message shorter than the expected text still
  // fails.
  EXPECT_EQ(out.message.substr(0, std::string(t.message).size()), t.message);
  EXPECT_EQ(out.waiting_for, t.waiting_for);
  EXPECT_EQ(ExitStatusFor(out), t.exit_status);
  if (out.succeeded()) {
    EXPECT_EQ(out.blocks_sent, run.form->v.BlockTotal);
    // Keeps the comparison above from passing with both counts at 0.
    EXPECT_GT(out.blocks_sent, 0);
  } else {
    EXPECT_TRUE(run.FailureShown());
    ExpectNoWarning(run.form->ui, false);
  }
}

// The rows fail at successively later stages, from the first character to the flash code. The last
// one ends in state 83 with "Upload failed", the same as a failed main upload.
INSTANTIATE_TEST_SUITE_P(
    Table, FactoryEnds,
    ::testing::Values(
        FactoryEndCase{"Completed", Nothing, RunEnd::Completed, 599, "", "", kExitOk},
        FactoryEndCase{"SilentChip", [](sim::UnitOptions& o) { o.silent_chip = true; }, RunEnd::TimedOut, 545,
                       "Timed out waiting for response to initial character",
                       "waiting for response to initial character", kExitRunFailed},
        FactoryEndCase{"WrongIdentification", [](sim::UnitOptions& o) { o.wrong_ident = true; },
                       RunEnd::UnexpectedResponse, 545, "Got C161 response: ", "", kExitRunFailed},
        FactoryEndCase{"Loader2AnswersWrongly", [](sim::UnitOptions& o) { o.wrong_loader_answer = 2; },
                       RunEnd::UnexpectedResponse, 552, "Problem - bad checksum response to Loader 2", "",
                       kExitRunFailed},
        FactoryEndCase{"LineNeverAnswered", [](sim::UnitOptions& o) { o.never_answer_line = 40; }, RunEnd::TimedOut,
                       568, "Timed out waiting for response to Bootstrap line",
                       "waiting for response to Bootstrap line", kExitRunFailed},
        FactoryEndCase{"FlashCodeUploadFailed", [](sim::UnitOptions& o) { o.fail_upload_at_block = 5; },
                       RunEnd::UploadFailed, 83, "Upload failed", "", kExitRunFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunOutcome, PortThatDoesNotOpenEndsTheRun) {
  for (const bool main : {true, false}) {
    SimulatedRun run;
    // Must be set before the preparation, which is where the port is opened. The run is made anew
    // for each pass, so neither kind of run sees the other's outcome.
    run.driver.open_failures["COM1"] = IE_HARDWARE;
    if (main) {
      // The file is never written: the run ends at the port, before its contents matter.
      EXPECT_FALSE(run.PrepareUpload(run.dir.File("none.h86")));
    } else {
      EXPECT_FALSE(run.PrepareFactory());
    }
    const RunOutcome& out = run.form->v.Outcome;
    EXPECT_EQ(out.end, RunEnd::PortNotOpened);
    EXPECT_EQ(out.state, main ? State::PortReport : State::FactoryPortFailed);
    EXPECT_EQ(out.message, main ? "Port did not open on Com 1 at 38400 baud" : "Com Port failed to open");
    EXPECT_EQ(ExitStatusFor(out), kExitRunFailed);
    EXPECT_TRUE(run.FailureShown());
  }
}

// A conversion that meets an unfit record refuses the input: nothing reached the unit.
TEST(RunOutcome, InputThatFailsToConvertIsRefused) {
  SimulatedRun run;
  // The bytes 04 00 00 00 12 34 56 78 add up to 118 hex; the low byte is 18, and its two's
  // complement is E8, so the E9 in the record is off by one.
  run.dir.Write("bad.h86", ":0400000012345678E9\r\n:00000001FF\r\n");  // a wrong record checksum
  EXPECT_FALSE(run.PrepareUpload(run.dir.File("bad.h86")));
  const RunOutcome& out = run.form->v.Outcome;
  EXPECT_EQ(out.end, RunEnd::Refused);
  EXPECT_EQ(out.state, State::ConvertHex);
  EXPECT_NE(out.message.find("record checksum is E9, expected E8"), std::string::npos) << out.message;
  // Refused input has an exit status of its own, apart from the kExitRunFailed of a run that
  // failed.
  EXPECT_EQ(ExitStatusFor(out), kExitUsage);
  EXPECT_TRUE(run.FailureShown());
}

// A new run starts with an empty outcome; the last run's stays readable until then.
TEST(RunOutcome, EachRunStartsAfresh) {
  // With no unit connected both runs end in the same time-out, so only a cleared outcome and later
  // times can tell the second from the first.
  SimulatedRun run({}, /*connect_unit=*/false);
  WriteHexFirmware(run.dir.File("fw.h86"), 2, 3);
  ASSERT_TRUE(run.PrepareUpload(run.dir.File("fw.h86")));
  run.Upload();
  // A copy, not a reference: the second run overwrites v.Outcome, and the first end time is needed
  // in the last check.
  const RunOutcome first = run.form->v.Outcome;
  ASSERT_EQ(first.end, RunEnd::TimedOut);
  run.form->Guarded([&run] { run.form->BtnRepeatUploadClick(); });
  EXPECT_EQ(run.form->v.Outcome.end, RunEnd::TimedOut) << "kept until the engine takes up the new run";
  run.TicksUntilIdle(10);
  // The outcome is cleared during these ticks, not by the click, which is why it is checked on
  // both sides of them.
  EXPECT_FALSE(run.form->v.Outcome.ended());
  run.Upload();
  EXPECT_EQ(run.form->v.Outcome.end, RunEnd::TimedOut);
  EXPECT_GT(run.form->v.Outcome.start_time, first.end_time);
}

}  // namespace
}  // namespace tvu
