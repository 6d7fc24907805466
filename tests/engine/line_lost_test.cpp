// A run whose port goes away: it ends once, says where it stood, and sends nothing more.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/line_lost.h"
#include "tests/support/run_fixture.h"
#include "tests/support/upload_block.h"

namespace tvu {
namespace {

using testing::RunFixture;
using testing::TempDir;

// Each payload byte is the same 'x' and the trailer is fixed, because these tests look at states,
// counts and messages and never compare the block bytes.
std::string Blocks(int n) {
  return testing::UploadBlockFile(n, [](int) { return std::uint8_t{'x'}; }, "1234");
}

class LineLost : public ::testing::Test {
 protected:
  // Scripts the unit's side of the handshake and the erase, so that the run stands in the block
  // dialogue with no block sent yet. A failed ASSERT here leaves only this helper, not the test
  // that called it.
  void StartUpload(int blocks) {
    dir.Write("up.tvu", Blocks(blocks));
    f.OpenPort(38400);
    f.v.BlockFile.Assign(dir.File("up.tvu"));
    f.v.BlockFile.Reset();
    // No conversion has run, so the count is set by hand. It must match the blocks in the file,
    // since the dialogue trusts it to know when the last one has gone.
    f.v.BlockTotal = blocks;
    f.v.RunState = State::SendU;
    f.Tick();  // "U"
    f.Receive("READY\r");
    f.Tick();  // 45 -> 54
    f.Tick();  // "GO"
    f.Receive("ERASING...\r");
    f.Tick();
    f.Tick();
    f.Receive("ERASE COMPLETE\r");
    // One tick each for 57 -> 58, 58 -> 66 and 66 -> 67, the block dialogue.
    f.Ticks(3);
    ASSERT_EQ(f.v.RunState, State::BlockDialogue);
  }
  // The unit asks for `n` blocks, one after the other.
  void SendBlocks(int n) {
    // One request and one tick send one block, so SendBlocks(3) leaves BlockNumber at 3. Keep `n`
    // within BlockTotal: a request after the last block leads to the closing words instead.
    for (int i = 0; i < n; ++i) {
      f.Receive("SEND BLOCK\r");
      f.Tick();
    }
  }
  TempDir dir;
  RunFixture f;
};

TEST_F(LineLost, DuringTheTransferTheRunEndsOnceWithWhereItStood) {
  StartUpload(10);
  SendBlocks(3);
  ASSERT_EQ(f.v.BlockNumber, 3);
  f.TakeWritten();

  f.driver.LoseLine();
  f.Tick();
  const std::string message = "Port lost on Com 1 at block 3 of 10: the unit has no working firmware";
  EXPECT_EQ(f.v.RunState, State::Idle);
  // The progress line says the end in place of "Sending block 3 of 10" (the port line above
  // does not say it again), the prompt line the next step in place of the warning of an upload
  // under way.
  EXPECT_EQ(f.ui.Label2.caption, message);
  EXPECT_EQ(f.ui.Label2.font.color, kRed);
  EXPECT_EQ(f.ui.Label12.caption, "");
  EXPECT_TRUE(f.ui.BtnBackToStart.visible);
  EXPECT_TRUE(f.ui.BtnRepeatUpload.visible);
  EXPECT_EQ(f.ui.Label10.caption, "Check the cable, switch the unit off and on again, then click <Repeat Upload>");
  EXPECT_FALSE(f.v.BlockFile.IsOpen());
  EXPECT_EQ(f.v.Outcome.end, RunEnd::PortLost);
  EXPECT_FALSE(f.v.Outcome.succeeded());
  EXPECT_EQ(f.v.Outcome.state, State::BlockDialogue);
  EXPECT_EQ(f.v.Outcome.blocks_sent, 3);
  EXPECT_EQ(f.v.Outcome.blocks_total, 10);
  EXPECT_EQ(f.v.Outcome.message, message);

  // Once: further ticks neither report again nor write to the line.
  const auto history = f.ui.FUpHist.lines;
  f.Ticks(2000);
  EXPECT_EQ(f.ui.FUpHist.lines, history);
  EXPECT_EQ(f.TakeWritten(), "");
  EXPECT_TRUE(f.errors.empty());
}

// The observer hears of the end once, as a lost port, not as the error path it goes through.
TEST_F(LineLost, TheObserverHearsOfALostPortOnce) {
  testing::RecordingEvents events;
  f.c.events = &events;
  StartUpload(10);
  SendBlocks(2);
  f.driver.LoseLine();
  // The first tick ends the run; the other two would bring a second report if the loss were
  // handled again.
  f.Ticks(3);
  ASSERT_EQ(events.finished.size(), 1u);
  EXPECT_EQ(events.finished[0].end, RunEnd::PortLost);
  EXPECT_EQ(events.finished[0].blocks_sent, 2);
  EXPECT_EQ(events.With("finished "), std::vector<std::string>{"finished port-lost"});
}

TEST_F(LineLost, ABlockAnswerThatCameBeforeTheLossIsStillReadButTheRunEnds) {
  StartUpload(10);
  SendBlocks(1);
  // InjectRx leaves the bytes to be delivered inside the next tick, where Receive would deliver
  // them now. The request and the loss therefore meet in the same tick.
  f.driver.InjectRx("SEND BLOCK\r");
  f.driver.LoseLine();
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_EQ(f.v.Outcome.end, RunEnd::PortLost);
  // The request is still in RxText: it was read from the port, but the dialogue did not take it to
  // send block 2.
  EXPECT_EQ(f.v.RxText.str(), "SEND BLOCK\r");
}

TEST_F(LineLost, ANewOpeningClearsItAndTheNextRunGoesOn) {
  StartUpload(2);
  f.driver.LoseLine();
  f.Tick();
  ASSERT_EQ(f.v.Outcome.end, RunEnd::PortLost);
  // Go back to start and upload again: the port states open the port anew.
  f.v.RunState = State::OpenPort;
  // StartUpload opened the port through the fixture; the port states take the rate from
  // UploadBaud, so it has to be set here.
  f.v.UploadBaud = 38400;
  f.Tick();
  EXPECT_TRUE(f.serial.Open());
  EXPECT_FALSE(f.serial.LineLost());
  // The tick before opened the port in state 5. These two are state 6, which sees it open, and
  // state 10, which writes the caption.
  f.Tick();
  f.Tick();
  EXPECT_EQ(f.ui.Label12.caption, "Port is open on Com 1 at 38400 baud");
}

// One state in which the line is lost. `name` becomes part of the test's name, so it must be
// unique and made of letters and digits.
struct StageCase {
  const char* name;
  bool main_upload;
  std::int16_t state;
  std::string message;  // empty: the state does not end the run
};

class LineLostIn : public ::testing::TestWithParam<StageCase> {};

TEST_P(LineLostIn, StateSaysWhatTheUnitHasLeft) {
  const StageCase& p = GetParam();
  RunFixture f;
  f.OpenPort(38400);
  f.v.MainUpload = p.main_upload;
  f.v.BlockTotal = 2112;
  f.v.BlockNumber = p.state >= 75 && p.state <= 81 ? 2112 : 40;
  f.v.RunState = State{p.state};
  f.driver.LoseLine();
  f.driver.DeliverPending();
  ASSERT_TRUE(f.serial.LineLost());
  EXPECT_EQ(LineLostMessage(f.c), p.message);
  EXPECT_EQ(EndRunIfLineLost(f.c), !p.message.empty());
  if (p.message.empty()) {
    EXPECT_EQ(f.v.RunState, State{p.state});
    EXPECT_EQ(f.v.Outcome.end, RunEnd::None);
    return;
  }
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_EQ(f.v.Outcome.end, RunEnd::PortLost);
  if (p.main_upload) {
    EXPECT_EQ(f.ui.Label2.caption, p.message);
  } else {
    ASSERT_FALSE(f.ui.FUpHist.lines.empty());
    EXPECT_EQ(f.ui.FUpHist.lines.back(), p.message);
  }
}

// A std::string and not a character array, so that the rows below can join it to a literal with +.
const std::string kNoFirmware = ": the unit has no working firmware";

// The state alone does not settle the text. In 45 a main upload still has its old firmware, while
// a factory run at the same number has none that works.
INSTANTIATE_TEST_SUITE_P(
    Table, LineLostIn,
    ::testing::Values(
        StageCase{"Handshake", true, 45, "Port lost on Com 1 before the upload began: the unit's firmware is unchanged"},
        StageCase{"Erase", true, 57, "Port lost on Com 1 at block 40 of 2112" + kNoFirmware},
        StageCase{"Blocks", true, 67, "Port lost on Com 1 at block 40 of 2112" + kNoFirmware},
        StageCase{"Resend", true, 999, "Port lost on Com 1 at block 40 of 2112" + kNoFirmware},
        StageCase{"ChecksumQuery", true, 80,
                  "Port lost on Com 1 after the upload: the unit's memory checksum was not checked"},
        StageCase{"FactoryBootstrap", false, 552,
                  "Port lost on Com 1 during the bootstrap: the unit has no working firmware"},
        StageCase{"FactoryHandshake", false, 45, "Port lost on Com 1 at block 40 of 2112" + kNoFirmware},
        StageCase{"FactoryBlocks", false, 67, "Port lost on Com 1 at block 40 of 2112" + kNoFirmware},
        StageCase{"Idle", true, 0, ""},
        StageCase{"OpeningThePort", true, 6, ""},
        StageCase{"PortReport", true, 10, ""},
        StageCase{"Converting", true, 112, ""},
        StageCase{"Completed", true, 82, ""},
        StageCase{"FactoryCompleted", false, 599, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tvu
