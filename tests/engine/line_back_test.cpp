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

// Long enough for the run to end with the unit's checksum, the only uploads that are resumed.
constexpr int kLong = 2100;

TEST_F(LineBack, TheRunWaitsThenSendsTheLastBlockAgainOnceTheLineIsQuiet) {
  StartUpload(kLong);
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
  EXPECT_EQ(events.With("line back").size(), 1u);
  // The unit may still hold the part of the block the loss cut off: nothing goes out until the
  // line has been quiet for 2 s, so the resend cannot be taken as that block's rest.
  std::string sent;
  int waited = 3;
  for (; sent.empty() && waited < 100; ++waited) {
    f.Tick();
    sent = f.TakeWritten();
  }
  EXPECT_GE(waited, 39);
  EXPECT_LE(waited, 43);
  EXPECT_EQ(sent, third);
  EXPECT_EQ(f.driver.CurrentBaud(), 57600u);
  EXPECT_EQ(f.v.Outcome.reconnects, 1);
  EXPECT_EQ(f.v.Outcome.resends, 1);
  EXPECT_EQ(events.With("resent"), std::vector<std::string>{"resent 3/2100 line-back"});

  // The unit takes it and the transfer goes on.
  NextBlock();
  EXPECT_EQ(f.v.BlockNumber, 4);
  EXPECT_FALSE(f.v.Outcome.ended());
}

TEST_F(LineBack, BytesFromTheUnitPutOffTheResend) {
  StartUpload(kLong);
  NextBlock();
  const std::string second = NextBlock();
  Lose();
  f.Ticks(5);
  Back();
  f.Ticks(2);
  // A byte every second for five seconds: the line is never quiet for two.
  for (int s = 0; s < 5; ++s) {
    f.Receive("~");
    f.Ticks(20);
    EXPECT_EQ(f.TakeWritten(), "") << "second " << s;
  }
  f.Ticks(18);  // 1.9 s since the last byte
  EXPECT_EQ(f.TakeWritten(), "");
  f.Ticks(4);
  EXPECT_EQ(f.TakeWritten(), second);
}

struct AskedCase {
  const char* name;
  const char* request;
  int block;    // the block the answer carries
  int resends;
};

class LineBackAsked : public LineBack, public ::testing::WithParamInterface<AskedCase> {};

// A unit that dropped its part block asks by itself, before the 2 s are up: it is answered.
TEST_P(LineBackAsked, AWholeRequestDuringTheQuietWaitIsAnswered) {
  const AskedCase& p = GetParam();
  StartUpload(kLong);
  NextBlock();
  NextBlock();
  Lose();
  f.Ticks(5);
  Back();
  f.Ticks(10);
  EXPECT_EQ(f.TakeWritten(), "");
  f.Receive(p.request);
  f.Tick();
  EXPECT_FALSE(f.TakeWritten().empty());
  EXPECT_EQ(f.v.BlockNumber, p.block);
  EXPECT_EQ(f.v.Outcome.resends, p.resends);
  EXPECT_EQ(f.v.Outcome.reconnects, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, LineBackAsked,
                         ::testing::Values(AskedCase{"Resend", "RESEND BLOCK\r", 2, 1},
                                           AskedCase{"Next", "SEND BLOCK\r", 3, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineBack, ALineThatNeverGoesQuietEndsTheRun) {
  StartUpload(kLong);
  NextBlock();
  NextBlock();
  Lose();
  f.Ticks(5);
  Back();
  for (int i = 0; i < 20 * 20 + 5 && !f.v.Outcome.ended(); ++i) {
    f.Receive("\x7f");
    f.Tick();
  }
  EXPECT_EQ(f.TakeWritten(), "");
  EXPECT_EQ(f.v.Outcome.end, RunEnd::UnexpectedResponse);
  EXPECT_EQ(f.v.Outcome.message,
            "The line on Com 1 came back but did not go quiet at block 2 of 2100: the unit has no working firmware");
}

TEST_F(LineBack, ARequestThatCameBeforeTheLossIsAnswered) {
  StartUpload(kLong);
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
  StartUpload(kLong);
  NextBlock();
  NextBlock();
  Lose();
  f.Ticks(30 * 20 - 2);
  EXPECT_FALSE(f.v.Outcome.ended());
  f.Ticks(3);
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_EQ(f.v.Outcome.end, RunEnd::PortLost);
  EXPECT_EQ(f.v.Outcome.message, "Port lost on Com 1 at block 2 of 2100: the unit has no working firmware");
  EXPECT_EQ(f.v.Outcome.reconnects, 0);
  // A device that comes back later is not opened by the ended run.
  Back();
  f.Ticks(10);
  EXPECT_FALSE(f.serial.Open());
  EXPECT_EQ(f.TakeWritten(), "");
}

TEST_F(LineBack, TheOperatorStopsTheWait) {
  StartUpload(kLong);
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

// Under 2000 blocks nothing at the end asks the unit for its checksum, so nothing could tell
// whether the line came back on the same unit: such a run ends as a lost line, as it always did.
TEST_F(LineBack, AShortUploadIsNotWaitedFor) {
  StartUpload(300);
  NextBlock();
  NextBlock();
  Lose();
  f.Tick();
  EXPECT_EQ(f.v.Outcome.end, RunEnd::PortLost);
  EXPECT_EQ(f.v.Outcome.message, "Port lost on Com 1 at block 2 of 300: the unit has no working firmware");
  EXPECT_TRUE(events.With("line waiting").empty());
  Back();
  f.Ticks(10);
  EXPECT_TRUE(f.serial.LineLost());  // not opened again
  EXPECT_EQ(f.TakeWritten(), "");
}

TEST_F(LineBack, NoWaitWithoutALimit) {
  f.c.limits.reconnect_within_seconds = 0;
  StartUpload(kLong);
  NextBlock();
  Lose();
  f.Tick();
  EXPECT_EQ(f.v.Outcome.end, RunEnd::PortLost);
  EXPECT_TRUE(events.With("line waiting").empty());
}

TEST_F(LineBack, NoWaitOutsideTheBlockTransfer) {
  StartUpload(kLong);
  for (int n = 1; n <= kLong; ++n) NextBlock();
  f.Receive("SEND BLOCK\r");
  f.Tick();
  f.Tick();
  ASSERT_EQ(f.v.RunState, State::AwaitThankYou);
  Lose();
  f.Tick();
  EXPECT_EQ(f.v.Outcome.end, RunEnd::PortLost);
  // Every block was taken: the flash may well be whole, but the unit's own check never reported.
  EXPECT_EQ(f.v.Outcome.message,
            "Port lost on Com 1 after the last block: the unit took all 2100 blocks, but its own check of the upload "
            "did not report");
  EXPECT_TRUE(events.With("line waiting").empty());
}

}  // namespace
}  // namespace tvu
