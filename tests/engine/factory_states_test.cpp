// The factory states against the test driver, with the chip's and the loaders' answers
// scripted by the test: instructions, the zero byte, the loaders, the boot block lines, the
// change of speed, the reserved files and the completion report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_file.h"
#include "firmware/unit_images.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::RunFixture;
using testing::TempDir;

// Takes two digits at a time, so "0408" becomes the bytes 04 and 08; an odd digit at the end is
// dropped.
std::string HexToBytes(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }

// A small boot block: upper address, one data line, the end line.
const std::vector<std::string> kSmallBoot = {":020000040008F2", ":040000001122334452", ":00000001FF"};
const std::string kLine1Bytes = HexToBytes("0408");
const std::string kLine2Bytes = HexToBytes("0004000011223344");

class FactoryStates : public ::testing::Test {
 protected:
  FactoryStates() {
    f.v.MainUpload = false;
    f.v.DataDir = dir.path();
    f.c.boot_lines = &kSmallBoot;
    f.flash_code = firmware::FlashCodeModemLines();
    f.OpenPort(19200);
    // Drops anything written while the port was opened, so the tests compare only what the states
    // send.
    f.TakeWritten();
  }
  int TickUntil(State state, int limit = 5000) { return f.TickUntil(state, limit); }
  // As BtnGoOnClick leaves the run.
  void Proceed() {
    // Sets the run's fields directly instead of clicking the button. RxText is left alone, which
    // the test of bytes received before the start depends on. The history is replaced, not
    // extended, so it has exactly one line afterwards.
    f.v.TryCount = 0;
    f.ui.Label16.caption = "DO NOT INTERRUPT UPLOAD";
    f.ui.FUpHist.lines = {"Establishing comms with the C161 chip..."};
    f.v.RunState = State::SendZeroByte;
  }
  // Through the identification and both loaders up to the first boot block line.
  void ToBootLines() {
    // Each answer is queued before the tick that is to read it. The quote character is the good
    // answer to Loader 1, and U the good answer to Loader 2.
    Proceed();
    f.Tick();  // 544
    f.Receive(Byte(0xD5));
    f.Tick();  // 545 -> 546
    f.Tick();  // 546: Loader 1
    f.Receive("\"");
    f.Tick();  // 548 -> 550
    f.Tick();  // 550: Loader 2
    f.Receive("U");
    // Clears the zero byte and both loaders, so on return only the first boot line is waiting to
    // be taken.
    f.TakeWritten();
    f.Tick();  // 552: first line
    // ASSERT_EQ returns from the function it stands in, so this helper has to stay void.
    ASSERT_EQ(f.v.RunState, State::BootLines);
  }
  // Needs at least one history line, which Proceed provides.
  const std::string& LastHist() const { return f.ui.FUpHist.lines.back(); }

  // Declared before f, so the folder is made first and removed last; some tests end with a block
  // file in it still open.
  TempDir dir;
  RunFixture f;
};

TEST_F(FactoryStates, State541ShowsTheJumperInstructionsAt19200Baud) {
  // Opens at another speed than the constructor did, so the 19200 checked below can only come from
  // the state itself.
  f.OpenPort(38400);
  f.v.RunState = State::FactoryInstructions;
  f.Tick();
  const Form1Controls& ui = f.ui;
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_TRUE(ui.BtnGoOn.visible);
  EXPECT_TRUE(ui.BtnCaptureFile.visible);
  EXPECT_EQ(f.save_port_calls, 1);
  EXPECT_EQ(ui.Label1.caption,
            "With power off, put a jumper on the Bootstrap Enable header (JP1) and a jumper on the "
            "Bootblock Unprotect header (JP2)");
  EXPECT_EQ(ui.Label1.font.color, kRed);
  EXPECT_EQ(ui.Label1.font.size_pt, 11);
  EXPECT_FALSE(ui.LblConvJP3.visible);
  EXPECT_EQ(ui.Label16.caption, "Turn the Unit power on, then click on <Proceed>");
  EXPECT_EQ(ui.Label16.font.color, kBlue);
  EXPECT_EQ(ui.Label16.font.size_pt, 11);
  EXPECT_EQ(ui.Label19.caption, "Factory Upload will take about 19 seconds");
  EXPECT_EQ(ui.Label19.font.color, kBlue);
  EXPECT_EQ(f.serial.Baudrate(), 19200);
  EXPECT_EQ(f.driver.last_dcb.BaudRate, 19200u);
  // The port report follows the instructions and names the new rate.
  EXPECT_EQ(LastHist(), "Port is open on Com 1 at 19200 baud");
}

TEST_F(FactoryStates, State541ShowsTheJP3HintOnlyInTheConverterEdition) {
  f.v.ConverterEdition = true;
  f.v.RunState = State::FactoryInstructions;
  f.Tick();
  EXPECT_TRUE(f.ui.LblConvJP3.visible);
  EXPECT_EQ(f.ui.LblConvJP3.font.color, kRed);
  EXPECT_EQ(f.ui.LblConvJP3.font.size_pt, 11);
}

TEST_F(FactoryStates, ASilentChipGetsTenZeroBytesThenTheTimeOut) {
  f.ui.Label16.caption = "DO NOT INTERRUPT UPLOAD";
  Proceed();
  // With a send every fifth tick the tenth goes out at tick 1 + 9 * 5 = 46, and the run gives up
  // on the very next one, 47, without five more ticks of waiting.
  const int ticks = TickUntil(State::Idle);
  EXPECT_EQ(f.TakeWritten(), std::string(10, '\0'));
  EXPECT_EQ(ticks, 47);
  EXPECT_EQ(LastHist(), "Timed out waiting for response to initial character");
  EXPECT_FALSE(f.ui.Label16.visible);
  EXPECT_FALSE(f.ui.BtnBackToStart.visible);
}

TEST_F(FactoryStates, TheZeroByteGoesAgainEveryFifthTick) {
  Proceed();
  std::vector<int> sends;
  for (int tick = 1; tick <= 20; ++tick) {
    f.Tick();
    // TakeWritten empties what it returns, so a tick is noted only if it sent something itself.
    if (!f.TakeWritten().empty()) sends.push_back(tick);
  }
  EXPECT_EQ(sends, (std::vector<int>{1, 6, 11, 16}));
}

TEST_F(FactoryStates, TheIdentificationByteIsFoundAmongOtherBytes) {
  // Both values are accepted as the chip's identification, wherever they stand in the received
  // text. Proceed starts the run afresh for the second one.
  for (const int ident : {0xB5, 0xD5}) {
    Proceed();
    f.Tick();
    f.Receive("\x12" + Byte(ident) + "\x34");
    f.Tick();
    EXPECT_EQ(f.v.RunState, State::SendLoader1) << ident;
    EXPECT_EQ(LastHist(), "Got correct response from C161 chip");
  }
}

TEST_F(FactoryStates, AnythingReceivedSinceThePortOpenedCountsAsTheAnswer) {
  // Filled before the run starts and with no Receive later: the second tick must find the
  // identification in the text already there.
  f.v.RxText = Byte(0xB5);
  Proceed();
  f.Tick();
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::SendLoader1);
}

TEST_F(FactoryStates, AWrongIdentificationStops) {
  Proceed();
  f.Tick();
  // One tick is enough to stop: a text without a known identification is refused at once, not kept
  // in the hope of more bytes. The message repeats the received bytes unchanged.
  f.Receive(Byte(0xA5) + "x");
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_EQ(LastHist(), "Got C161 response: " + Byte(0xA5) + "x");
  EXPECT_EQ(f.ui.Label16.caption, "");
  EXPECT_EQ(f.v.Outcome.end, RunEnd::UnexpectedResponse);
}

TEST_F(FactoryStates, LoadersGoOutAsTheImagesHoldThem) {
  Proceed();
  f.Tick();
  f.Receive(Byte(0xD5));
  f.Tick();
  // Takes the zero byte away, so the next comparison begins with the loader's first byte.
  f.TakeWritten();
  f.Tick();  // 546
  EXPECT_EQ(LastHist(), "Sending Loader 1...");
  EXPECT_EQ(f.TakeWritten(), HexToBytes(firmware::Loader1Hex()));
  EXPECT_EQ(f.v.RunState, State::AwaitLoader1);
  f.Receive("\"");
  f.Tick();
  EXPECT_EQ(LastHist(), "Loader 1 complete");
  f.Tick();  // 550
  EXPECT_EQ(LastHist(), "Sending Loader 2...");
  const auto& pieces = firmware::Loader2Pieces();
  const std::string loader2 = f.TakeWritten();
  // The three pieces leave in a single tick, one after the other, with no answer awaited between
  // them.
  EXPECT_EQ(loader2, HexToBytes(pieces[0]) + HexToBytes(pieces[1]) + HexToBytes(pieces[2]));
  EXPECT_EQ(loader2.size(), 172u);
  EXPECT_EQ(f.v.RunState, State::AwaitLoader2);
  f.Receive("U");
  f.Tick();
  // The tick that reads the answer to Loader 2 also announces the bootstrap and sends its first
  // line, hence three new history lines and the line's bytes at once.
  EXPECT_EQ(f.v.RunState, State::BootLines);
  EXPECT_EQ(f.ui.FUpHist.lines.back(), "Sending line 1...");
  EXPECT_EQ(f.ui.FUpHist.lines[f.ui.FUpHist.lines.size() - 2], "Sending Bootstrap...");
  EXPECT_EQ(f.ui.FUpHist.lines[f.ui.FUpHist.lines.size() - 3], "Loader 2 complete");
  EXPECT_EQ(f.TakeWritten(), kLine1Bytes);
  // The expected answer is the two's complement of the sum of the bytes sent: 04 + 08 = 0C, and
  // 0x100 - 0x0C = 0xF4. The record's own checksum, F2, also counts its length byte and so
  // differs.
  EXPECT_EQ(f.v.LineCheckChar, 0xF4);
}

// An empty answer does more than skip the Receive: it also selects TimedOut instead of
// UnexpectedResponse as the expected end.
struct LoaderFault {
  const char* name;
  std::int16_t state;    // the waiting state
  const char* answer;    // "" for silence
  int ticks;             // ticks of that state until it stops
  const char* message;
};
void PrintTo(const LoaderFault& t, std::ostream* os) { *os << t.name; }


// The fixture already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class LoaderFaults : public FactoryStates, public ::testing::WithParamInterface<LoaderFault> {};

TEST_P(LoaderFaults, StopWithTheLoadersMessage) {
  const LoaderFault& t = GetParam();
  Proceed();
  f.Tick();
  f.Receive(Byte(0xD5));
  f.Tick();
  f.Tick();  // 546
  // Loader 2 is sent only after Loader 1 has been answered well, so its cases need that answer and
  // two more ticks.
  if (t.state == 552) {
    f.Receive("\"");
    f.Tick();
    f.Tick();  // 550
  }
  ASSERT_EQ(f.v.RunState, State{t.state});
  if (*t.answer) f.Receive(t.answer);
  EXPECT_EQ(TickUntil(State::Idle), t.ticks);
  EXPECT_EQ(LastHist(), t.message);
  // The run has ended: the warning goes; the outcome records the end and its message.
  EXPECT_EQ(f.ui.Label16.caption, "");
  EXPECT_EQ(f.v.Outcome.end, *t.answer ? RunEnd::UnexpectedResponse : RunEnd::TimedOut);
  EXPECT_EQ(f.v.Outcome.state, State{t.state});
  EXPECT_EQ(f.v.Outcome.message, t.message);
}

// A wrong answer stops the run on the tick that reads it. Silence is allowed for 10 ticks after
// Loader 1 and 100 after Loader 2, and the tick after that stops.
INSTANTIATE_TEST_SUITE_P(
    Table, LoaderFaults,
    ::testing::Values(
        LoaderFault{"Loader1Wrong", 548, "#", 1, "Problem - bad checksum response to Loader1"},
        LoaderFault{"Loader1Silent", 548, "", 11, "Timed out waiting for response to Loader 1"},
        LoaderFault{"Loader2Wrong", 552, "V", 1, "Problem - bad checksum response to Loader 2"},
        LoaderFault{"Loader2Silent", 552, "", 101, "Timed out waiting for response to Loader 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FactoryStates, ALineAnsweredWronglyFourTimesGoesOnWithTheNextOne) {
  ToBootLines();
  f.TakeWritten();
  for (int i = 1; i <= 4; ++i) {
    f.Receive(Byte(0xF5));
    f.Tick();
    EXPECT_EQ(f.TakeWritten(), kLine1Bytes) << "resend " << i;
    EXPECT_EQ(f.v.BadLineReplies, i);
  }
  f.Receive(Byte(0xF4));
  f.Tick();
  EXPECT_EQ(f.TakeWritten(), kLine2Bytes);
  EXPECT_EQ(f.v.BadLineReplies, 0);
  EXPECT_EQ(f.v.LineCheckChar, 0x52);
  EXPECT_EQ(LastHist(), "Sending line 2...");
}

TEST_F(FactoryStates, AFifthWrongAnswerStops) {
  ToBootLines();
  f.TakeWritten();
  for (int i = 1; i <= 5; ++i) {
    f.Receive(Byte(0xF5));
    f.Tick();
  }
  // Four resends for five wrong answers: the fifth ends the run without another send.
  EXPECT_EQ(f.TakeWritten(), kLine1Bytes + kLine1Bytes + kLine1Bytes + kLine1Bytes);
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_EQ(LastHist(), "Problem - got bad checksum 5 times, bad cable?");
}

// After the first send come 50 silent ticks, one with a wrong answer and 50 more, 101 in all, and
// the next tick stops. Had the resend restarted the count, only 51 ticks would have passed by
// then.
TEST_F(FactoryStates, TheLinesAllowanceCoversEverySendOfTheLine) {
  ToBootLines();
  f.Ticks(50);
  f.Receive(Byte(0x01));  // wrong: the line goes again, the count of ticks runs on
  f.Tick();
  f.Ticks(50);
  EXPECT_EQ(f.v.RunState, State::BootLines);
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_EQ(LastHist(), "Timed out waiting for response to Bootstrap line");
}

TEST_F(FactoryStates, AfterTheEndLineTheNextTickChangesSpeedWithoutAnAnswer) {
  ToBootLines();
  f.Receive(Byte(0xF4));
  f.Tick();
  f.Receive(Byte(0x52));
  f.TakeWritten();
  f.Tick();  // the end line goes out
  // Of the end line only its type byte, 01, is sent.
  EXPECT_EQ(f.TakeWritten(), Byte(0x01));
  EXPECT_TRUE(f.v.HexEndSeen);
  EXPECT_EQ(LastHist(), "Sending line 3...");
  // No answer is queued here: once HexEndSeen is set the run does not wait for one. The speed
  // itself changes a tick later, in a state of its own.
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::FactoryBaud38400);
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::FactoryFlushBeforeImage);
  EXPECT_EQ(f.serial.Baudrate(), 38400);
  EXPECT_EQ(f.driver.last_dcb.BaudRate, 38400u);
  const auto& h = f.ui.FUpHist.lines;
  EXPECT_EQ(h[h.size() - 2], "Bootstrap Upload complete");
  EXPECT_EQ(h.back(), "Changing baudrate to 38400...");
}

TEST_F(FactoryStates, TheReservedBlockFileIsBuiltAndTheMainUploadJoinsAt44) {
  f.v.RunState = State::FactoryFlushBeforeImage;
  // Old bytes are placed both in the text already received and in the driver's queue. The state
  // must empty both, or they could pass for answers to the image upload.
  f.v.RxText = "noise";
  f.driver.InjectRx("more noise");
  f.Tick();  // 572
  EXPECT_TRUE(f.v.RxText.empty());
  EXPECT_TRUE(f.driver.rx_queue.empty());
  // Taken after the flush tick, so the seven lines checked below belong to the four file-making
  // ticks alone.
  const std::size_t before = f.ui.FUpHist.lines.size();
  EXPECT_EQ(TickUntil(State::SendU, 10), 4);  // 573, 574, 575, 576
  EXPECT_EQ(f.v.FileBaseName, "Reserved");
  EXPECT_EQ(f.v.BinFileName, dir.File("Reserved.BIN"));
  EXPECT_EQ(f.v.BlockFileName, dir.File("Reserved.TVU"));
  EXPECT_EQ(f.v.RecordCount, 512);
  EXPECT_TRUE(f.v.BlockFile.IsOpen());
  EXPECT_GT(f.v.BlockTotal, 0);
  // Each block takes 135 bytes, and the checksum adds four characters at the end of the file.
  EXPECT_EQ(f.v.BlockFile.Size(), f.v.BlockTotal * 135 + 4);
  EXPECT_EQ(dir.Read("Reserved.BIN").size(), 65536u);
  const std::vector<std::string> hist(f.ui.FUpHist.lines.begin() + static_cast<std::ptrdiff_t>(before),
                                      f.ui.FUpHist.lines.end());
  ASSERT_EQ(hist.size(), 7u);
  EXPECT_EQ(hist[0], "Emptying binary file...");
  EXPECT_EQ(hist[1], "Binary file emptied");
  EXPECT_EQ(hist[2], "Processing .h86 to .bin format...");
  EXPECT_EQ(hist[3], ".bin complete");
  EXPECT_EQ(hist[4], "Processing .bin to .tvu format...");
  EXPECT_EQ(hist[5], ".tvu complete");
  EXPECT_EQ(hist[6], "Checksum is " + f.v.LastReply.str());
  EXPECT_EQ(f.v.LastReply.size(), 4u);
  // The trailer of the block file holds the same checksum.
  const std::string tvu = dir.Read("Reserved.TVU");
  EXPECT_EQ(tvu.substr(tvu.size() - 4), f.v.LastReply.str());
}

TEST_F(FactoryStates, AFlashCodeImageThatFailsToConvertLeavesNoReservedFiles) {
  // The bytes before the checksum add up to 0x5EE, so the right value would be 12 and FF must be
  // refused.
  f.flash_code = {":10000000AA9073DF95041F6327055968740410C2FF", ":00000001FF"};  // bad checksum
  f.v.RunState = State::FactoryNameFiles;
  TickUntil(State::Idle, 10);
  // The failure is reported once as an error, and the same text closes the history.
  EXPECT_EQ(f.errors.size(), 1u);
  EXPECT_EQ(LastHist(), f.errors.front());
  EXPECT_FALSE(FileExists(dir.File("Reserved.BIN")));
  EXPECT_FALSE(FileExists(dir.File("Reserved.TVU")));
  EXPECT_FALSE(f.v.BinFile.IsOpen());
}

class Completion : public FactoryStates {
 protected:
  // As state 75 leaves a factory run: the run has made the reserved files (573 to 576) and the
  // block file is open.
  void Finish(double seconds) {
    // Makes real files first; without them the checks that they are deleted would pass with
    // nothing done.
    f.v.RunState = State::FactoryNameFiles;
    ASSERT_EQ(TickUntil(State::SendU, 10), 4);
    ASSERT_TRUE(FileExists(dir.File("Reserved.BIN")));
    ASSERT_TRUE(FileExists(dir.File("Reserved.TVU")));
    // Times are in days: 0.5 is noon, and 65 seconds later is 0.5 + 65 / 86400, about 0.50075.
    f.v.StartTime = 0.5;
    f.clock.Set(0.5 + seconds / 86400.0);
    // The estimate is put back by hand, so the test can see the completion clear it.
    f.ui.Label19.caption = "Factory Upload will take about 19 seconds";
    f.v.RunState = State::FactoryComplete;
    f.Tick();
  }
};

TEST_F(Completion, ReportsTheTimeAndTellsTheOperatorToRemoveTheJumpers) {
  Finish(65);
  const auto& h = f.ui.FUpHist.lines;
  ASSERT_GE(h.size(), 3u);
  EXPECT_EQ(h[h.size() - 3], "FlashCode Upload complete");
  EXPECT_EQ(h[h.size() - 2], " ");
  EXPECT_EQ(h.back(), "Factory Upload completed in 65 seconds");
  EXPECT_EQ(f.ui.Label19.caption, "");
  EXPECT_EQ(f.ui.Label1.caption, "Turn off power to the Unit and remove the Bootstrap jumpers JP1 and JP2");
  EXPECT_EQ(f.ui.Label16.caption, "Click on <Go Back to Start> to upload main Application Software");
  EXPECT_EQ(f.ui.Label16.font.color, kBlue);
  EXPECT_EQ(f.ui.Label16.font.size_pt, 10);
  EXPECT_TRUE(f.ui.BtnBackToStart.visible);
  EXPECT_FALSE(f.ui.BtnRepeatUpload.visible);
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_FALSE(f.v.BlockFile.IsOpen());
}

TEST_F(Completion, DeletesTheReservedFilesUnderTheNamesTheyWereCreatedWith) {
  Finish(20);
  EXPECT_FALSE(FileExists(dir.File("Reserved.BIN")));
  EXPECT_FALSE(FileExists(dir.File("Reserved.TVU")));
  EXPECT_TRUE(f.errors.empty());
}

TEST_F(Completion, MissingReservedFilesAreNoError) {
  // Goes straight to the completion without Finish, so no file was made; deleting must put up with
  // that and still reach the end state.
  f.v.StartTime = 0.5;
  f.clock.Set(0.6);
  f.v.RunState = State::FactoryComplete;
  f.Tick();
  EXPECT_TRUE(f.errors.empty());
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_TRUE(f.ui.BtnBackToStart.visible);
}

struct TimeCase {
  double seconds;
  const char* text;
};
void PrintTo(const TimeCase& t, std::ostream* os) { *os << t.seconds << " s"; }


class CompletionTimes : public Completion, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(CompletionTimes, ShowWholeSeconds) {
  Finish(GetParam().seconds);
  EXPECT_EQ(f.ui.FUpHist.lines.back(), std::string("Factory Upload completed in ") + GetParam().text + " seconds");
}

// Fractions are cut off, not rounded: 19.8 gives 19, and 0.4 gives 0. A difference of exactly 0
// counts as unavailable, like a negative one. With -43000 the clock stands 200 seconds after
// midnight, as the start was at noon, 43200 seconds into the day.
INSTANTIATE_TEST_SUITE_P(Table, CompletionTimes,
                         ::testing::Values(TimeCase{19.8, "19"}, TimeCase{79, "79"}, TimeCase{65, "65"},
                                           TimeCase{1, "1"}, TimeCase{0.4, "0"},
                                           // over midnight the clock is not later than the start
                                           TimeCase{-43000, "unavailable"}, TimeCase{0, "unavailable"}));

}  // namespace
}  // namespace tvu
