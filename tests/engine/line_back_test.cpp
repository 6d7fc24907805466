// A line lost in the block transfer and waited for: the run stands still while the device is
// gone, opens it again with the same settings when it is back and goes on where the unit is;
// outside the transfer, without a wait, or once the wait has run out it ends as a lost line does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/line_back.h"
#include "tests/support/run_fixture.h"
#include "tests/support/upload_block.h"

namespace tvu {
namespace {

using testing::RunFixture;
using testing::TempDir;

struct ResumeCase {
  const char* name;
  std::string received;  // the run's receive text when the line came back
  State next;
  bool keep;
};

class ResumeAfter : public ::testing::TestWithParam<ResumeCase> {};

TEST_P(ResumeAfter, TheLineComesBack) {
  const ResumeCase& p = GetParam();
  const LineResume r = ResumeAfterLineBack(p.received);
  EXPECT_EQ(r.next, p.next);
  EXPECT_EQ(r.keep_received, p.keep);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResumeAfter,
    ::testing::Values(
        // Nothing came: the unit may or may not have the last block whole; it goes again.
        ResumeCase{"NothingCame", "", State::ResendBlock, false},
        // A request cut off by the loss is no request.
        ResumeCase{"HalfARequest", "SEND BL", State::ResendBlock, false},
        ResumeCase{"WordWithoutItsEnd", "RESEND BLOCK", State::ResendBlock, false},
        ResumeCase{"SomethingElse", "\r\r", State::ResendBlock, false},
        // A whole request that came before the loss is answered as the block dialogue answers it.
        ResumeCase{"NextBlockAskedFor", "SEND BLOCK\r", State::BlockDialogue, true},
        ResumeCase{"BlockAskedForAgain", "RESEND BLOCK\r", State::BlockDialogue, true},
        ResumeCase{"AfterNoise", "~~SEND BLOCK\r", State::BlockDialogue, true}),
    [](const auto& info) { return std::string(info.param.name); });

// What the run tells of the wait.
struct WaitEvents : testing::RecordingEvents {
  void LineWaiting(int seconds, int limit) override {
    events.push_back("line waiting " + std::to_string(seconds) + "/" + std::to_string(limit));
  }
  void LineBack(double) override { events.push_back("line back"); }
};

class LineBack : public ::testing::Test {
 protected:
  void SetUp() override {
    f.c.events = &events;
    f.c.limits.reconnect_within_seconds = 30;
  }
  void StartUpload(int blocks) {
    dir.Write("up.tvu", testing::UploadBlockFile(blocks, [](int n) { return static_cast<std::uint8_t>(n); }, "1234"));
    f.OpenPort(57600);
    f.v.BlockFile.Assign(dir.File("up.tvu"));
    f.v.BlockFile.Reset();
    f.v.BlockTotal = blocks;
    f.v.RunState = State::SendU;
    f.Tick();
    f.Receive("READY\r");
    f.Ticks(2);
    f.Receive("ERASING...\r");
    f.Ticks(2);
    f.Receive("ERASE COMPLETE\r");
    f.Ticks(3);
    ASSERT_EQ(f.v.RunState, State::BlockDialogue);
  }
  // The unit asks for the next block; returns what the program sent for it.
  std::string NextBlock() {
    f.TakeWritten();
    f.Receive("SEND BLOCK\r");
    f.Tick();
    return f.TakeWritten();
  }
  // The device goes away and stays away until Back().
  void Lose() {
    f.driver.LoseLine();
    f.driver.open_failures["COM1"] = IE_HARDWARE;
  }
  void Back() { f.driver.open_failures.clear(); }

  TempDir dir;
  RunFixture f;
  WaitEvents events;
};

TEST_F(LineBack, TheRunWaitsThenSendsTheLastBlockAgainAtTheSameSpeed) {
  StartUpload(10);
  NextBlock();
  NextBlock();
  const std::string third = NextBlock();
  ASSERT_EQ(f.v.BlockNumber, 3);
  Lose();
  f.Ticks(50);  // 2.5 s without the device
  EXPECT_EQ(f.v.RunState, State::BlockDialogue);
  EXPECT_FALSE(f.v.Outcome.ended());
  EXPECT_EQ(f.TakeWritten(), "");
  EXPECT_EQ(events.With("line waiting"),
            (std::vector<std::string>{"line waiting 0/30", "line waiting 1/30", "line waiting 2/30"}));

  Back();
  f.Ticks(3);
  EXPECT_TRUE(f.serial.Open());
  EXPECT_FALSE(f.serial.LineLost());
  EXPECT_EQ(f.driver.CurrentBaud(), 57600u);
  EXPECT_EQ(f.TakeWritten(), third);  // the unit may not have had it whole
  EXPECT_EQ(f.v.Outcome.reconnects, 1);
  EXPECT_EQ(f.v.Outcome.resends, 1);
  EXPECT_EQ(events.With("line back").size(), 1u);
  EXPECT_EQ(events.With("resent"), std::vector<std::string>{"resent 3/10 line-back"});

  // The unit takes it and the transfer goes on to its end.
  for (int n = 4; n <= 10; ++n) NextBlock();
  EXPECT_EQ(f.v.BlockNumber, 10);
  f.Receive("SEND BLOCK\r");
  f.Tick();
  f.Tick();
  EXPECT_EQ(f.TakeWritten(), "UPLOAD DONE\r");
  f.Receive("THANK YOU\r");
  f.TickUntil(State::Idle);
  EXPECT_EQ(f.v.Outcome.end, RunEnd::Completed);
  EXPECT_EQ(f.v.Outcome.reconnects, 1);
}

TEST_F(LineBack, ARequestThatCameBeforeTheLossIsAnswered) {
  StartUpload(10);
  NextBlock();
  f.TakeWritten();
  f.driver.InjectRx("SEND BLOCK\r");
  Lose();
  f.Ticks(5);
  Back();
  f.Ticks(4);  // the device is looked for every 0.1 s
  EXPECT_EQ(f.v.BlockNumber, 2);  // the next block, not the last again
  EXPECT_EQ(f.v.Outcome.resends, 0);
  EXPECT_EQ(f.v.Outcome.reconnects, 1);
}

TEST_F(LineBack, TheWaitRunsOutAsALostLine) {
  StartUpload(10);
  NextBlock();
  NextBlock();
  Lose();
  f.Ticks(30 * 20 - 2);
  EXPECT_FALSE(f.v.Outcome.ended());
  f.Ticks(3);
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_EQ(f.v.Outcome.end, RunEnd::PortLost);
  EXPECT_EQ(f.v.Outcome.message, "Port lost on Com 1 at block 2 of 10: the unit has no working firmware");
  EXPECT_EQ(f.v.Outcome.reconnects, 0);
  // A device that comes back later is not opened by the ended run.
  Back();
  f.Ticks(10);
  EXPECT_FALSE(f.serial.Open());
  EXPECT_EQ(f.TakeWritten(), "");
}

TEST_F(LineBack, TheOperatorStopsTheWait) {
  StartUpload(10);
  NextBlock();
  Lose();
  f.Ticks(10);
  ASSERT_TRUE(f.v.AwaitingLine);
  StopAwaitingLine(f.c);
  EXPECT_FALSE(f.v.AwaitingLine);
  EXPECT_EQ(f.v.Outcome.end, RunEnd::PortLost);
  Back();
  f.Ticks(10);
  EXPECT_FALSE(f.serial.Open());
}

TEST_F(LineBack, NoWaitWithoutALimit) {
  f.c.limits.reconnect_within_seconds = 0;
  StartUpload(10);
  NextBlock();
  Lose();
  f.Tick();
  EXPECT_EQ(f.v.Outcome.end, RunEnd::PortLost);
  EXPECT_TRUE(events.With("line waiting").empty());
}

TEST_F(LineBack, NoWaitOutsideTheBlockTransfer) {
  StartUpload(2);
  NextBlock();
  NextBlock();
  f.Receive("SEND BLOCK\r");
  f.Tick();
  f.Tick();
  ASSERT_EQ(f.v.RunState, State::AwaitThankYou);
  Lose();
  f.Tick();
  EXPECT_EQ(f.v.Outcome.end, RunEnd::PortLost);
  EXPECT_TRUE(events.With("line waiting").empty());
}

}  // namespace
}  // namespace tvu
