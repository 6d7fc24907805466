// A capture log read back as the unit's part: the program's requests in order and, for each, the
// text the unit sent, recovered from the program's receive text as the "[in]" lines show it.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/capture_script.h"
#include "sim/replay_unit.h"

namespace tvu::sim {
namespace {

// Log lines as the program writes them: a time, the tag and the text, CR LF.
std::string Log(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += (l == "[start]" ? l : "10:00:00" + l) + "\r\n";
  return text;
}

std::vector<std::string> Answers(const ReplayStep& step) {
  std::vector<std::string> out;
  for (const ReplayChunk& c : step.answer) out.push_back(c.bytes);
  return out;
}

TEST(CaptureScript, EraseErrorsComeBackAsTheUnitSentThemThoughTheLogRepeatsWhatWasNotTaken) {
  // The program's receive text keeps what a wait did not take, and the wait for the erase
  // error's detail logs the line it took alone.
  const ReplayScript s = ParseCaptureScript(Log({"[start]", "[pn]44", "[out]U", "[in]READY[cr]", "[pn]45", "[pn]54",
      "[out]GO[cr]", "[in]ERASING...[cr]", "[pn]55",
      "[in]ERASE ERROR: 0080[cr]BLOCK BASE INDEX: 64[cr]", "[pn]56", "[pn]57",
      "[in]BLOCK BASE INDEX: 64[cr]ERASE ERROR: 0080[cr]BLOCK BASE INDEX: 128[cr]", "[pn]58", "[pn]59",
      "[in]BLOCK BASE INDEX: 64[cr]", "[pn]60",
      "[in]ERASE ERROR: 0080[cr]BLOCK BASE INDEX: 128[cr]ERASE COMPLETE[cr]SEND BLOCK[cr]", "[pn]57", "[pn]58",
      "[pn]59", "[in]BLOCK BASE INDEX: 128[cr]", "[pn]60", "[pn]57", "[pn]58", "[pn]66"}));
  ASSERT_EQ(s.steps.size(), 2u);
  EXPECT_EQ(s.steps[0].request, "U");
  EXPECT_EQ(Answers(s.steps[0]), std::vector<std::string>{"READY\r"});
  EXPECT_EQ(s.steps[1].request, "GO\r");
  EXPECT_EQ(s.steps[1].what, "GO[cr]");
  EXPECT_EQ(s.steps[1].line, 7);
  EXPECT_EQ(Answers(s.steps[1]),
            (std::vector<std::string>{"ERASING...\r", "ERASE ERROR: 0080\rBLOCK BASE INDEX: 64\r",
                                      "ERASE ERROR: 0080\rBLOCK BASE INDEX: 128\r", "ERASE COMPLETE\rSEND BLOCK\r"}));
  // Each piece as many ticks after the one before as the log shows.
  std::vector<int> ticks;
  for (const ReplayChunk& c : s.steps[1].answer) ticks.push_back(c.ticks);
  EXPECT_EQ(ticks, (std::vector<int>{0, 1, 2, 3}));
}

TEST(CaptureScript, ABlockIsItsAddressItsDataAndItsChecksumAndAResendIsTheSameBlockAgain) {
  const std::string low(64, 'A'), high(64, 'B');
  std::string hex_low, hex_high;
  for (int i = 0; i < 64; ++i) hex_low += "41", hex_high += "42";
  const ReplayScript s = ParseCaptureScript(Log({"[start]", "[info  ]  addr 000080  cksm E8", "[B0-128]" + hex_low,
      "[B128+ ]" + hex_high, "[in]LOW BATTERY[cr]", "[pn]999", "[out]resend", "[info  ]  addr 000080  cksm E8",
      "[B0-128]" + hex_low, "[B128+ ]" + hex_high, "[in]SEND BLOCK[cr]"}));
  ASSERT_EQ(s.steps.size(), 2u);
  EXPECT_EQ(s.steps[0].request, "000080" + low + high + "\xE8");
  EXPECT_EQ(s.steps[0].what, "block 000080");
  EXPECT_EQ(s.steps[1].request, s.steps[0].request);
  EXPECT_EQ(Answers(s.steps[1]), std::vector<std::string>{"SEND BLOCK\r"});
}

TEST(CaptureScript, TheBootstrapLoaderAnswersWholeLoadersAndRawBytes) {
  const ReplayScript s = ParseCaptureScript(Log({"[start]", "[pn]544", "[out]char 0", "[in]\xD5", "[pn]546",
      "[out]0102", "[out]0304", "[in]U", "[pn]552", "[mem]:020000040000FA", "[out]0400", "[in]\xFC"}));
  ASSERT_EQ(s.steps.size(), 3u);
  EXPECT_EQ(s.steps[0].request, std::string(1, '\0'));
  EXPECT_EQ(Answers(s.steps[0]), std::vector<std::string>{"\xD5"});
  EXPECT_EQ(s.steps[1].request, "\x01\x02\x03\x04");  // a loader sent in two pieces
  EXPECT_EQ(Answers(s.steps[1]), std::vector<std::string>{"U"});
  EXPECT_EQ(s.steps[2].request, std::string("\x04\x00", 2));
}

TEST(CaptureScript, TheLastSessionIsTakenUnlessAnotherIsAsked) {
  const std::string text = Log({"[start]", "[out]U", "[in]READY[cr]", "[start]", "[out]GO[cr]", "[in]ERASING...[cr]"});
  const ReplayScript last = ParseCaptureScript(text);
  EXPECT_EQ(last.sessions, 2);
  ASSERT_EQ(last.steps.size(), 1u);
  EXPECT_EQ(last.steps[0].request, "GO\r");
  EXPECT_EQ(last.first_line, 4);
  const ReplayScript first = ParseCaptureScript(text, 1);
  ASSERT_EQ(first.steps.size(), 1u);
  EXPECT_EQ(first.steps[0].request, "U");
  EXPECT_THROW(ParseCaptureScript(text, 3), std::runtime_error);
}

TEST(CaptureScript, AReceivedLineEndPastTheMarkedOnesContinuesTheRecordOnTheNextLine) {
  // Past six CRs and four LFs the log writes them raw: a raw CR LF breaks the record in two.
  const ReplayScript s = ParseCaptureScript(
      "[start]\r\n10:00:00[out]U\r\n10:00:00[in]A[cr]B[cr]C[cr]D[cr]E[cr]F[cr]G\r\nH[cr]\r\n10:00:00[pn]45\r\n");
  ASSERT_EQ(s.steps.size(), 1u);
  EXPECT_EQ(Answers(s.steps[0]), std::vector<std::string>{"A\rB\rC\rD\rE\rF\rG\r\nH\r"});
}

TEST(CaptureScript, AnOutLineWithNothingBehindItIsNoRequest) {
  const ReplayScript s = ParseCaptureScript(Log({"[start]", "[out]", "[out]U", "[in]READY[cr]"}));
  ASSERT_EQ(s.steps.size(), 1u);
  EXPECT_EQ(s.steps[0].request, "U");
}

TEST(CaptureScript, WhatIsNoCaptureLogIsRefusedWithItsLine) {
  try {
    ParseCaptureScript("[start]\r\n10:00:00[pn]5\r\nhello\r\n");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "line 3 is no line of a capture log");
  }
  EXPECT_THROW(ParseCaptureScript("10:00:00[pn]5\r\n"), std::runtime_error);
}

TEST(CaptureScript, TheLineLostAndBackIsADropForAsLongAsItWasAwayAndTheTicksAfterCountFromItsReturn) {
  const std::string hex(128, 'A');
  const ReplayScript s = ParseCaptureScript(Log({"[start]", "[out]GO[cr]", "[in]ERASE COMPLETE[cr]SEND BLOCK[cr]",
      "[info  ]  addr 000000  cksm 80", "[B0-128]" + hex, "[B128+ ]" + hex, "[in]", "[pn]67",
      "[line]lost at block 1 of 6; waiting up to 30 s for it to come back", "[line]back after 1.1 s: block 1 again",
      "[pn]999", "[out]resend", "[info  ]  addr 000000  cksm 80", "[B0-128]" + hex, "[B128+ ]" + hex, "[pn]67",
      "[in]SEND BLOCK[cr]", "[line]lost at block 2 of 6; waiting up to 30 s for it to come back",
      "[line]not back within 30 s"}));
  ASSERT_EQ(s.steps.size(), 3u);
  EXPECT_EQ(s.first_drop_line, 9);
  ASSERT_EQ(s.steps[1].answer.size(), 1u);
  const ReplayChunk& drop = s.steps[1].answer[0];
  EXPECT_TRUE(drop.line_drop);
  EXPECT_DOUBLE_EQ(drop.gap_ms, 1100);
  EXPECT_EQ(drop.ticks, 1);
  EXPECT_EQ(drop.line, 9);
  ASSERT_EQ(s.steps[2].answer.size(), 2u);
  EXPECT_EQ(s.steps[2].answer[0].bytes, "SEND BLOCK\r");
  EXPECT_EQ(s.steps[2].answer[0].ticks, 1);
  // A line that did not come back stays down.
  EXPECT_TRUE(s.steps[2].answer[1].line_drop);
  EXPECT_TRUE(std::isinf(s.steps[2].answer[1].gap_ms));
  EXPECT_THROW(ParseCaptureScript(Log({"[start]", "[out]U", "[line]lost at block 1 of 6", "[line]back after soon"})),
               std::runtime_error);
}

ReplayScript Script() {
  return ParseCaptureScript(Log({"[start]", "[out]U", "[pn]45", "[out]U", "[in]READY[cr]", "[pn]54", "[out]GO[cr]",
                                 "[in]ERASING...[cr]", "[pn]55", "[pn]56", "[in]ERASING...[cr]ERASE COMPLETE[cr]"}));
}

std::string Send(ReplayUnit& unit, const std::string& bytes, double ms) {
  unit.Receive(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 38400);
  const std::vector<std::uint8_t> out = unit.Advance(ms, 38400);
  return std::string(out.begin(), out.end());
}

TEST(ReplayUnit, AnswersEachRequestAsTheCaptureDidAndPacesThePiecesByTicks) {
  ReplayUnit unit(Script(), 50);
  EXPECT_EQ(Send(unit, "U", 1000), "");  // the first U went unanswered
  EXPECT_EQ(Send(unit, "U", 1), "READY\r");
  EXPECT_EQ(Send(unit, "G", 1000), "");
  EXPECT_EQ(Send(unit, "O\r", 1), "ERASING...\r");
  EXPECT_EQ(Send(unit, "", 98), "");
  EXPECT_EQ(Send(unit, "", 2), "ERASE COMPLETE\r");
  EXPECT_FALSE(unit.departed());
  EXPECT_EQ(unit.requests_matched(), 3u);
}

TEST(ReplayUnit, ARequestThatDepartsIsReportedWithItsLineAndNothingMoreIsSaid) {
  ReplayUnit unit(Script(), 50);
  std::vector<std::string> reports;
  unit.SetReport([&](const std::string& text) { reports.push_back(text); });
  Send(unit, "UU", 10);
  EXPECT_EQ(Send(unit, "GX\r", 1000), "");
  EXPECT_TRUE(unit.departed());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "the program departs from the capture at line 7: the capture has \"GO[cr]\", the program "
                        "sent \"GX\" (byte 2 differs); the unit says nothing more");
  // A power cycle starts the session again.
  unit.PowerCycle();
  EXPECT_FALSE(unit.departed());
  EXPECT_EQ(Send(unit, "UU", 1), "READY\r");
}

TEST(ReplayUnit, ALostLineDropsForItsGapAndTheTextAfterItWaitsForTheProgramsPort) {
  ReplayUnit unit(ParseCaptureScript(Log({"[start]", "[out]GO[cr]", "[in]ERASING...[cr]",
                                          "[line]lost at block 1 of 6; waiting up to 30 s for it to come back",
                                          "[line]back after 1.0 s: answering the unit's request", "[pn]67",
                                          "[in]SEND BLOCK[cr]"})),
                  50);
  EXPECT_FALSE(unit.TakeLineDrop());
  // What came before the loss goes out first; then the line drops, once.
  EXPECT_EQ(Send(unit, "GO\r", 1), "ERASING...\r");
  EXPECT_EQ(unit.TakeLineDrop(), std::optional<double>(1000));
  EXPECT_FALSE(unit.TakeLineDrop());
  // The program took its port back 4 s late: the unit's text comes a tick after that.
  EXPECT_EQ(Send(unit, "", 5000), "");
  unit.LineReopened();
  EXPECT_EQ(Send(unit, "", 49), "");
  EXPECT_EQ(Send(unit, "", 1), "SEND BLOCK\r");
}

// The time of day the log's lines begin with, in the locale's clock.
TEST(CaptureScript, SecondsOfDayReadTheLocalesClock) {
  const std::pair<const char*, double> cases[] = {
      {"14:03:27", 14 * 3600 + 3 * 60 + 27.0}, {"2:03:27 PM", 14 * 3600 + 3 * 60 + 27.0},
      {"12:00:05 AM", 5}, {"12:00:05 PM", 12 * 3600 + 5.0}, {"00.00.00", 0},
      {"", -1}, {"14:03", -1}, {"25:00:00", -1}, {"10:61:00", -1}, {"13:00:00 PM", -1}, {"1:2:3:4", -1},
  };
  for (const auto& [text, seconds] : cases) EXPECT_EQ(SecondsOfDay(text), seconds) << text;
}

// How long the session went on after its last request: a time-out the program waited for, past
// midnight too; a log whose times are none of a clock says so.
TEST(CaptureScript, TheTailIsTheTimeFromTheLastRequestToTheSessionsEnd) {
  const std::string timed = "[start]\r\n10:00:00[out]U\r\n10:00:01[in]READY[cr]\r\n10:00:01[out]GO[cr]\r\n"
                            "10:00:02[pn]55\r\n10:00:52[pn]0\r\n";
  EXPECT_EQ(ParseCaptureScript(timed).tail_seconds, 51);
  const std::string midnight = "[start]\r\n23:59:58[out]U\r\n00:00:03[pn]0\r\n";
  EXPECT_EQ(ParseCaptureScript(midnight).tail_seconds, 5);
  const std::string odd = "[start]\r\n1[out]U\r\n2[pn]0\r\n";
  EXPECT_LT(ParseCaptureScript(odd).tail_seconds, 0);
}

// The replay is over once the last answer has gone and the capture's tail has passed (with a
// little more), or at once when the program departs; a power cycle starts it again.
TEST(ReplayUnit, IsOverAfterTheCapturesTailOrAtADeparture) {
  const std::string log = "[start]\r\n10:00:00[out]U\r\n10:00:00[in]READY[cr]\r\n10:00:00[out]GO[cr]\r\n"
                          "10:00:00[pn]54\r\n10:00:00[in]ERASING...[cr]\r\n10:00:02[pn]0\r\n";
  ReplayUnit unit(ParseCaptureScript(log), 50);
  EXPECT_EQ(Send(unit, "U", 1), "READY\r");
  Send(unit, "", 10000);
  EXPECT_FALSE(unit.Over());  // the program has not sent its last request
  EXPECT_EQ(Send(unit, "GO\r", 100), "ERASING...\r");
  Send(unit, "", 1);
  Send(unit, "", 2000);
  EXPECT_FALSE(unit.Over());  // within the capture's 2 s after GO
  Send(unit, "", 3000);
  EXPECT_TRUE(unit.Over());
  EXPECT_FALSE(unit.departed());

  unit.PowerCycle();
  EXPECT_FALSE(unit.Over());
  Send(unit, "X", 1);
  EXPECT_TRUE(unit.departed());
  EXPECT_TRUE(unit.Over());
}

}  // namespace
}  // namespace tvu::sim
