// Reply matching: the wait takes a line that contains the expected word, up to its line end,
// within the limits of ticks and of the 125-character window.
#include <gtest/gtest.h>

#include "link/commands.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::RunFixture;

// Feeds received text to the reply wait and checks what is taken, what stays in RxText and which
// status comes back. Bytes arrive through the port into RxText, which holds at most 255
// characters. AwaitReply looks there for a word and then for the CR that ends its line;
// AwaitReplyLF wants a line feed instead. Each call also counts one tick towards the limit, and
// sending a command clears both RxText and that count, so an old reply cannot answer a new
// command.
struct MatchCase {
  const char* name;
  std::string rx;
  const char* expected;
  bool lf;
  std::string reply;    // "" = nothing taken
  std::string rest;     // RxText afterwards
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class ReplyMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ReplyMatching, TakesTheLineOrWaits) {
  const MatchCase& t = GetParam();
  RunFixture f;
  f.v.RxText = t.rx;
  f.v.RunState = State::AwaitErasing;
  // High enough that the single call below cannot run into the time limit.
  f.v.ReplyTimeoutTicks = 1000;
  const AwaitResult got = t.lf ? AwaitReplyLF(f.c, t.expected) : AwaitReply(f.c, t.expected);
  EXPECT_EQ(got.reply.str(), t.reply);
  EXPECT_EQ(got.status, t.reply.empty() ? WaitStatus::Waiting : WaitStatus::Received);
  EXPECT_EQ(f.v.RxText.str(), t.rest);
  EXPECT_EQ(f.v.RunState, State::AwaitErasing) << "the wait reports; the state decides where the run goes";
}

const std::string k200(200, 'x');

// LO matches inside SEND BLOCK, RESEND BLOCK and UPLOAD FAILED alike, so the caller must tell them
// apart by the reply text. For the window, LO + 122 characters + CR makes exactly 125 and is
// taken; one more x puts the CR at place 126 and the wait goes on with RxText untouched. What
// stands before the word does not count towards the window and goes out with the reply.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyMatching,
    ::testing::Values(
        MatchCase{"SendBlockWithLO", "SEND BLOCK\r", "LO", false, "SEND BLOCK\r", ""},
        MatchCase{"ResendAlsoHasLO", "RESEND BLOCK\r", "LO", false, "RESEND BLOCK\r", ""},
        MatchCase{"UploadFailedHasLO", "UPLOAD FAILED\r", "LO", false, "UPLOAD FAILED\r", ""},
        MatchCase{"TextBeforeWordBelongsToReply", "abREADY\rxyz", "READY", false, "abREADY\r", "xyz"},
        MatchCase{"LineNotEndedYet", "ERASING...", "ERASING", false, "", "ERASING..."},
        MatchCase{"LowerCaseDoesNotMatch", "ready\r", "READY", false, "", "ready\r"},
        MatchCase{"CrDoesNotEndAnLfLine", ">0000/SWR=1.01\r", "SWR=", true, "", ">0000/SWR=1.01\r"},
        MatchCase{"LfLineKeepsCrAndLf", ">0000/SWR=1.01\r\nZ", "SWR=", true, ">0000/SWR=1.01\r\n", "Z"},
        MatchCase{"CrBeforeWordIsNotTheEnd", "A\rSEND BLOCK\r", "LO", false, "A\rSEND BLOCK\r", ""},
        // The CR must lie within the 125 characters that begin with the word.
        MatchCase{"CrJustInsideWindow", "LO" + std::string(122, 'x') + "\r", "LO", false,
                  "LO" + std::string(122, 'x') + "\r", ""},
        MatchCase{"CrJustOutsideWindow", "LO" + std::string(123, 'x') + "\r", "LO", false, "",
                  "LO" + std::string(123, 'x') + "\r"},
        // Only 125 characters behind the taken line are kept.
        MatchCase{"RestCutAt125", "LO\r" + k200.substr(0, 130), "LO", false, "LO\r", k200.substr(0, 125)}),
    [](const auto& info) { return std::string(info.param.name); });

// The count goes up before it is compared with the limit, so a limit of 8 gives seven real
// chances. The second fixture uses six of them on an empty RxText and gets its reply on the
// seventh.
TEST(ReplyTimeout, EighthCallTimesOutAndSeventhStillTakesAReply) {
  RunFixture f;
  f.v.ReplyTimeoutTicks = 8;
  f.v.ReplyWaitTicks = 0;
  for (int call = 1; call <= 7; ++call) {
    EXPECT_EQ(AwaitReply(f.c, "ERASE").status, WaitStatus::Waiting) << "call " << call;
  }
  const AwaitResult eighth = AwaitReply(f.c, "ERASE");
  EXPECT_EQ(eighth.status, WaitStatus::TimedOut);
  EXPECT_TRUE(eighth.reply.empty());

  RunFixture g;
  g.v.ReplyTimeoutTicks = 8;
  for (int call = 1; call <= 6; ++call) AwaitReply(g.c, "ERASE");
  g.v.RxText = "ERASE COMPLETE\r";
  const AwaitResult seventh = AwaitReply(g.c, "ERASE");
  EXPECT_EQ(seventh.status, WaitStatus::Received);
  EXPECT_EQ(seventh.reply.str(), "ERASE COMPLETE\r");
}

TEST(ReplyTimeout, TimeOutCallDoesNotLookAtRxText) {
  RunFixture f;
  // With a limit of 1 the first call is already the one that times out. The complete line stays in
  // RxText for whoever looks next.
  f.v.ReplyTimeoutTicks = 1;
  f.v.RxText = "READY\r";
  EXPECT_EQ(AwaitReply(f.c, "READY").status, WaitStatus::TimedOut);
  EXPECT_EQ(f.v.RxText.str(), "READY\r");
}

TEST(Commands, FramedAndBareBytesOnTheLine) {
  RunFixture f;
  f.OpenPort();
  f.v.RxText = "old text";
  f.v.RunState = State::SendVersionQuery;
  f.v.ReplyWaitTicks = 5;
  // The frame is "<", the address, "/", the command and a CR; the bare form below has just the CR
  // behind the command.
  SendFramedCommand(f.c, "0000", "SWR?");
  EXPECT_EQ(f.TakeWritten(), "<0000/SWR?\r");
  EXPECT_TRUE(f.v.RxText.empty());
  EXPECT_EQ(f.v.ReplyWaitTicks, 0);
  EXPECT_EQ(f.v.RunState, State::SendVersionQuery) << "sending leaves the state to the caller";

  f.v.RxText = "old text";
  f.v.ReplyWaitTicks = 5;
  SendBareCommand(f.c, "GO");
  EXPECT_EQ(f.TakeWritten(), "GO\r");
  EXPECT_TRUE(f.v.RxText.empty());
  EXPECT_EQ(f.v.ReplyWaitTicks, 0);
  EXPECT_EQ(f.v.RunState, State::SendVersionQuery);
}

TEST(Commands, CaptureShowsTheFramedCommandWithItsCr) {
  RunFixture f;
  testing::TempDir dir;
  f.OpenPort();
  f.capture.ToggleCapture(dir.path());
  SendFramedCommand(f.c, "0000", "FCS?");
  EXPECT_EQ(f.capture.LastCaptureText(), "[out]<0000/FCS?[cr]");
}

TEST(ReadMessage, AppendsUpTo255AndLeavesOutZeroBytes) {
  RunFixture f;
  f.OpenPort();
  f.Receive("SEND");
  f.Receive(" BLOCK\r");
  EXPECT_EQ(f.v.RxText.str(), "SEND BLOCK\r");

  // 250 characters leave room for 5 of the 10 that arrive: 01234 is kept and the rest is dropped,
  // with nothing old pushed out.
  f.v.RxText = std::string(250, 'a');
  f.Receive("0123456789");
  EXPECT_EQ(f.v.RxText.size(), 255u);
  EXPECT_EQ(f.v.RxText.str().substr(250), "01234");

  f.v.RxText.clear();
  f.driver.InjectRx(std::vector<std::uint8_t>{'A', 'B', 0, 'C'});
  f.driver.DeliverPending();
  EXPECT_EQ(f.v.RxText.str(), "ABC");
}

TEST(ReadMessage, TakesAllThatWaitsInOneNotification) {
  RunFixture f;
  f.OpenPort();
  // 911 characters wait, far more than RxText can hold. The driver's queue must be emptied all the
  // same, with the surplus thrown away.
  f.driver.InjectRx(std::string(900, 'x') + "SEND BLOCK\r");
  f.driver.DeliverPending();
  EXPECT_TRUE(f.driver.rx_queue.empty());
  EXPECT_EQ(f.v.RxText.size(), 255u);

  // A request behind a zero byte is there at once, not after the next arrival.
  f.v.RxText.clear();
  // The explicit length of 27 (15 + 1 + 11) is needed because a string built from the literal
  // alone would end at the zero byte.
  f.driver.InjectRx(std::string("ERASE COMPLETE\r\0SEND BLOCK\r", 27));
  f.driver.DeliverPending();
  EXPECT_EQ(f.v.RxText.str(), "ERASE COMPLETE\rSEND BLOCK\r");
}

}  // namespace
}  // namespace tvu
