// Whole main uploads against the virtual unit, in virtual time: the sizes that change the
// sequence, the faults the unit can show, and what the window says at the end.
#include <gtest/gtest.h>

#include "tests/support/sim_harness.h"

namespace tvu {
namespace {

using testing::Firmware;
using testing::SimMode;
using testing::SimulatedRun;
using testing::WriteHexFirmware;

struct RunCase {
  const char* name;
  int blocks;
  sim::UnitOptions unit;
  std::uint16_t baud;
  bool success;
  const char* label15;   // what Label15 shows at the end ("" = not checked)
  const char* label2;    // what Label2 shows at the end ("" = not checked)
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

sim::UnitOptions With(void (*set)(sim::UnitOptions&)) {
  sim::UnitOptions o;
  set(o);
  return o;
}

// Each case with the block dialogue stepped by the ticks, and with fast transfer.
class Runs : public ::testing::TestWithParam<std::tuple<RunCase, bool>> {};

TEST_P(Runs, EndAsTheWindowSays) {
  const RunCase& t = std::get<0>(GetParam());
  const bool fast = std::get<1>(GetParam());
  SimulatedRun run(t.unit, true, SimMode{fast});
  const Firmware fw = WriteHexFirmware(run.dir.File("fw.h86"), t.blocks, 7);
  ASSERT_TRUE(run.PrepareUpload(run.dir.File("fw.h86"), t.baud)) << run.form->ui.Label12.caption;
  EXPECT_EQ(run.form->v.BlockTotal, fw.records);
  run.Upload();
  EXPECT_EQ(run.form->v.RunState, State::Idle);
  EXPECT_EQ(run.Succeeded(), t.success) << run.form->ui.Label15.caption << " / " << run.form->ui.Label2.caption;
  if (*t.label15) {
    EXPECT_EQ(run.form->ui.Label15.caption, t.label15);
  }
  if (*t.label2) {
    EXPECT_EQ(run.form->ui.Label2.caption, t.label2);
  }
  if (t.success) {
    EXPECT_TRUE(run.unit.Flash() == fw.image) << "the unit's flash differs from the image";
  } else {
    EXPECT_TRUE(run.FailureShown());
  }
  // The rate changes to 9600 for the checksum query only from 2000 blocks on.
  if (t.success) {
    EXPECT_EQ(run.form->Serial1->Baudrate(), t.blocks < 2000 ? t.baud : 9600);
  }
  // A block goes out unasked only after silence or an answer the program does not know.
  const sim::UnitStats& st = run.unit.stats();
  EXPECT_LE(st.blocks_unasked, st.replies_dropped + (t.unit.unknown_line_at_block > 0 ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Runs,
    ::testing::Combine(::testing::Values(
        RunCase{"OneBlock", 1, {}, 38400, true, "Software Upload complete", ""},
        RunCase{"OneBlockAt57600", 1, {}, 57600, true, "Software Upload complete", ""},
        RunCase{"Blocks1999NoQuery", 1999, {}, 38400, true, "Software Upload complete", ""},
        RunCase{"Blocks2000Query", 2000, {}, 38400, true, "Checksums match, Upload successful", ""},
        RunCase{"ResendOfACorruptBlock", 40, With([](sim::UnitOptions& o) { o.corrupt_block_n = 3; }), 38400, true,
                "Software Upload complete", ""},
        RunCase{"DroppedReplyResentAfterSilence", 20, With([](sim::UnitOptions& o) { o.drop_reply_n = 5; }), 38400,
                true, "Software Upload complete", ""},
        RunCase{"EraseErrorThenComplete", 10, With([](sim::UnitOptions& o) { o.erase_errors = 2; }), 38400, true,
                "Software Upload complete", ""},
        RunCase{"SixEraseErrorsThenComplete", 10, With([](sim::UnitOptions& o) { o.erase_errors = 6; }), 38400,
                true, "Software Upload complete", ""},
        RunCase{"UploadFailed", 10, With([](sim::UnitOptions& o) { o.fail_upload_at_block = 4; }), 38400, false,
                "Software upload halted", "Upload failed"},
        RunCase{"UnknownLineResends", 10, With([](sim::UnitOptions& o) { o.unknown_line_at_block = 2; }), 38400,
                true, "Software Upload complete", ""},
        RunCase{"SilentApplication", 2000, With([](sim::UnitOptions& o) { o.silent_application = true; }), 38400,
                false, "Software Upload complete", "Timed out waiting for SWR="},
        RunCase{"WrongUnitChecksum", 2000, With([](sim::UnitOptions& o) { o.wrong_flash_checksum = true; }), 38400,
                false, "Checksums different, Upload failed", ""}),
                       ::testing::Values(false, true)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_Fast" : "");
    });

TEST(Runs, NoReadyGives251UsThenTimedOut) {
  SimulatedRun run({}, /*connect_unit=*/false);
  WriteHexFirmware(run.dir.File("fw.h86"), 1, 1);
  ASSERT_TRUE(run.PrepareUpload(run.dir.File("fw.h86")));
  run.driver.written.clear();
  run.Upload();
  EXPECT_EQ(std::string(run.driver.written.begin(), run.driver.written.end()), std::string(251, 'U'));
  EXPECT_EQ(run.form->ui.Label2.caption, "Timed out waiting for response");
}

TEST(Runs, FullImageOf32768Blocks) {
  SimulatedRun run;
  const Firmware fw = WriteHexFirmware(run.dir.File("full.h86"), 32768, 3);
  ASSERT_TRUE(run.PrepareUpload(run.dir.File("full.h86")));
  EXPECT_EQ(run.form->v.BlockTotal, 32768);
  EXPECT_EQ(run.form->ui.Label8.caption, "Upload will be 32768 blocks, about 37 minutes");
  run.Upload();
  EXPECT_TRUE(run.Succeeded()) << run.form->ui.Label15.caption << " / " << run.form->ui.Label2.caption;
  EXPECT_EQ(run.form->ui.Label15.caption, "Checksums match, Upload successful");
  EXPECT_TRUE(run.unit.Flash() == fw.image);
}

TEST(Runs, RepeatUploadSendsTheSameFileAgain) {
  SimulatedRun run;
  const Firmware fw = WriteHexFirmware(run.dir.File("fw.h86"), 12, 5);
  ASSERT_TRUE(run.PrepareUpload(run.dir.File("fw.h86")));
  run.Upload();
  ASSERT_TRUE(run.Succeeded());
  run.form->BtnRepeatUploadClick();
  EXPECT_EQ(run.form->v.RunState, State::ReadyToUpload);
  run.TicksUntilIdle(10);
  EXPECT_TRUE(run.form->ui.BtnStartRun.visible);
  EXPECT_EQ(run.form->v.BlockTotal, 12);
  run.unit.PowerCycle();  // the operator switches the unit off and on again
  run.Upload();
  EXPECT_TRUE(run.Succeeded());
  EXPECT_EQ(run.unit.stats().uploads_done, 2);
  EXPECT_TRUE(run.unit.Flash() == fw.image);
}

// A unit left on the line after its upload failed answers each pass of "U"s with "RESEND BLOCK"
// once the line goes quiet between passes. The port goes on waiting, pass after pass, as a
// station does; the next unit, powered up minutes later, is still heard.
TEST(Runs, NextUnitIsHeardAfterMinutesOfPassesBesideAFailedOne) {
  SimulatedRun run(With([](sim::UnitOptions& o) { o.fail_upload_at_block = 4; }));
  const Firmware fw = WriteHexFirmware(run.dir.File("fw.h86"), 10, 9);
  ASSERT_TRUE(run.PrepareUpload(run.dir.File("fw.h86")));
  run.Upload();
  ASSERT_EQ(run.form->v.Outcome.end, RunEnd::UploadFailed);
  const double failed_at = run.clock.SteadySeconds();
  int passes = 0;
  while (run.clock.SteadySeconds() - failed_at < 330) {
    run.form->BtnRepeatUploadClick();
    run.TicksUntilIdle(10);
    run.Upload();
    ASSERT_EQ(run.form->v.Outcome.end, RunEnd::TimedOut) << "pass " << passes;
    ASSERT_EQ(run.form->v.Outcome.waiting_for, "waiting for response");
    ++passes;
  }
  // Every pass was answered, as the unit on a bench answers.
  ASSERT_GE(run.unit.stats().resends_requested, passes - 1);
  run.unit.PowerCycle();  // the next unit
  run.form->BtnRepeatUploadClick();
  run.TicksUntilIdle(10);
  run.Upload();
  EXPECT_TRUE(run.Succeeded()) << run.form->ui.Label2.caption;
  EXPECT_TRUE(run.unit.Flash() == fw.image);
}

}  // namespace
}  // namespace tvu
