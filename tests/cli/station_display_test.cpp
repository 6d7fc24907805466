// What a station shows: on a terminal one live line per port redrawn in place, with only the
// lasting events scrolling above; piped, one plain line per event beginning with the port; and
// the summary table at the end.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/station/station_display.h"

namespace tvu::testing {
namespace {

// A port in the middle of its second unit. 1021 of 2112 blocks is 48.3 percent, shown as 48%, and
// the rate 19.94 is shown as 19.9.
PortStatus Sending(const std::string& label) {
  PortStatus p;
  p.label = label;
  p.unit = 2;
  p.phase = PortPhase::Sending;
  p.block = 1021;
  p.blocks = 2112;
  p.rate = 19.94;
  p.last_result = "checksums-match";
  p.ok = 1;
  return p;
}

// The search goes on one character after each match, so overlapping matches would count too; the
// parts used here cannot overlap themselves.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(StationLiveLine, ShowsPortUnitPhaseProgressRateLastResultAndCounts) {
  const std::string line = StationDisplay::LiveLine(Sending("COM3"), 7);
  // The label is padded to the width of 7 given to LiveLine and followed by a blank, which puts
  // four blanks after COM3.
  EXPECT_EQ(line.rfind("COM3    #2   sending", 0), 0u) << line;
  EXPECT_NE(line.find(" 1021/2112   48%  19.9/s"), std::string::npos) << line;
  EXPECT_NE(line.find("last checksums-match"), std::string::npos) << line;
  EXPECT_NE(line.find("  1 ok   0 failed"), std::string::npos) << line;
}

TEST(StationLiveLine, ShowsNoBlocksWhileWaitingAndTheResendsWhenThereAreSome) {
  PortStatus p = Sending("ttyUSB0");
  p.phase = PortPhase::Waiting;
  p.last_result.clear();
  // The status still holds 1021 of 2112, so it is the phase that hides the numbers, not missing
  // values.
  EXPECT_EQ(StationDisplay::LiveLine(p, 7).find("/2112"), std::string::npos);
  EXPECT_NE(StationDisplay::LiveLine(p, 7).find("last -"), std::string::npos);
  p.phase = PortPhase::Sending;
  p.resends = 3;
  EXPECT_NE(StationDisplay::LiveLine(p, 7).find("3 resends"), std::string::npos);
}

TEST(StationDisplayPiped, PrintsEveryEventAsOneLineBeginningWithThePortAndNoEscapes) {
  std::ostringstream out, err;
  // The third argument chooses between terminal and pipe; with false the width of 80 cuts nothing
  // here.
  StationDisplay d(out, err, false, 80);
  const PortStatus a = Sending("COM3"), b = Sending("ttyUSB0");
  d.Show({&a, &b}, true);
  d.Event(a, "block 1000 of 2112 (47%), 19.9 blocks/s", false);
  d.Event(b, "FAILED (port-lost): Port lost", true);
  d.Error(a, "cannot write");
  // Comparing the whole output also shows that Show wrote nothing, that events were printed
  // whether lasting or not, and that the error went only to the other stream.
  EXPECT_EQ(out.str(), "COM3 unit 2: block 1000 of 2112 (47%), 19.9 blocks/s\nttyUSB0 unit 2: FAILED (port-lost): Port lost\n");
  EXPECT_EQ(err.str(), "error: COM3: cannot write\n");
}

// Piped, a port's resends are told at most once a second: the latest of the second, with its
// count so far, once the second is over or before the port's next other line; each port on its
// own, and the held one at the end.
TEST(StationDisplayPiped, TellsAPortsResendsAtMostOnceASecond) {
  std::ostringstream out, err;
  StationDisplay d(out, err, false, 80);
  auto t = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  d.clock = [&t] { return t; };
  PortStatus a = Sending("COM3"), b = Sending("COM4");
  auto resend = [&d](PortStatus& p, int block) {
    ++p.resends;
    d.Event(p, "block " + std::to_string(block) + " sent again (no answer), " + std::to_string(p.resends) +
                   " resends so far", false);
  };
  for (int n = 300; n < 340; ++n, t += std::chrono::milliseconds(50)) resend(a, n);  // 2 s of resends
  resend(b, 7);
  // COM3's latest (block 339) is held until its second is over.
  EXPECT_EQ(out.str(),
            "COM3 unit 2: block 300 sent again (no answer), 1 resends so far\n"
            "COM3 unit 2: block 320 sent again (no answer), 21 resends so far\n"
            "COM4 unit 2: block 7 sent again (no answer), 1 resends so far\n");
  d.Show({&a, &b});
  t += std::chrono::seconds(1);
  d.Show({&a, &b});
  resend(a, 400);
  d.Event(a, "block 500 of 2112 (23%), 19.9 blocks/s", false);
  resend(a, 501);
  t += std::chrono::milliseconds(100);
  resend(a, 502);
  d.Finish();
  EXPECT_EQ(out.str(),
            "COM3 unit 2: block 300 sent again (no answer), 1 resends so far\n"
            "COM3 unit 2: block 320 sent again (no answer), 21 resends so far\n"
            "COM4 unit 2: block 7 sent again (no answer), 1 resends so far\n"
            "COM3 unit 2: block 339 sent again (no answer), 40 resends so far\n"
            "COM3 unit 2: block 400 sent again (no answer), 41 resends so far\n"
            "COM3 unit 2: block 500 of 2112 (23%), 19.9 blocks/s\n"
            "COM3 unit 2: block 502 sent again (no answer), 43 resends so far\n");
  // A unit's result, with its count, is not held back.
  std::ostringstream out2;
  StationDisplay d2(out2, err, false, 80);
  d2.clock = d.clock;
  PortStatus c = Sending("COM5");
  c.resends = 1;
  d2.Event(c, "block 1 sent again (no answer), 1 resends so far", false);
  c.resends = 2;
  d2.Event(c, "block 1 sent again (no answer), 2 resends so far", false);
  d2.Event(c, "FAILED (timeout)", true);
  EXPECT_EQ(out2.str(),
            "COM5 unit 2: block 1 sent again (no answer), 1 resends so far\n"
            "COM5 unit 2: block 1 sent again (no answer), 2 resends so far\n"
            "COM5 unit 2: FAILED (timeout)\n");
}

TEST(StationDisplayTerminal, RedrawsOneLinePerPortInPlaceAndScrollsOnlyLastingEvents) {
  std::ostringstream out, err;
  // 200 columns are wide enough that no line is shortened and the texts can be searched for as
  // they stand.
  StationDisplay d(out, err, true, 200);
  PortStatus a = Sending("COM3"), b = Sending("COM4");
  d.Show({&a, &b}, true);
  EXPECT_EQ(Count(out.str(), "\n"), 2u);
  EXPECT_EQ(Count(out.str(), "\033["), 0u) << "nothing to move back over yet";

  a.block = 1500;
  d.Show({&a, &b}, true);
  // The sequence moves the cursor up 2 lines, one for each port, returns to the first column and
  // erases to the end of the screen. The number has to match the lines drawn last, or the redraw
  // would leave old lines behind or erase events above.
  EXPECT_EQ(Count(out.str(), "\033[2A\r\033[J"), 1u) << "back up over both lines, then redrawn";
  EXPECT_NE(out.str().find(" 1500/2112"), std::string::npos);

  // Remembered so that the first event can be shown to add nothing, and so that the text cut out
  // below begins with the second event's output.
  const std::size_t before = out.str().size();
  d.Event(a, "block 1500 of 2112", false);
  EXPECT_EQ(out.str().size(), before) << "progress is on the live line already";
  d.Event(a, "FAILED (timed-out): No answer", true);
  const std::string after = out.str().substr(before);
  // The order matters: the live lines are erased first, the event is written in their place, and
  // both lines are drawn again below it. That way the event scrolls up and stays.
  EXPECT_EQ(after.rfind("\033[2A\r\033[J" "COM3 unit 2: FAILED (timed-out): No answer\n", 0), 0u) << after;
  EXPECT_EQ(Count(after, "\n"), 3u) << "the event, then both live lines again";
}

TEST(StationDisplayTerminal, FitsLiveLinesToTheTerminalWidthSoNoneWrapsAndTheCountsStay) {
  std::ostringstream out, err;
  StationDisplay d(out, err, true, 40);
  const PortStatus a = Sending("COM3");
  d.Show({&a}, true);
  const std::string text = out.str();
  ASSERT_EQ(text.back(), '\n');
  // This is the first drawing, so the text holds no escapes and its size is what the terminal
  // shows. The size includes the line end, so the line itself takes at most 39 of the 40 columns.
  EXPECT_LE(text.size(), 40u) << text;
  // The counts have lost their padding: at full width they read "  1 ok   0 failed".
  EXPECT_NE(text.find("1 ok 0 failed"), std::string::npos) << text;
}

// A busy port on a narrow terminal: the last result, the padding, the rate and the percent give
// way in that order; the block and unit counts and the resends never do.
TEST(StationLiveLine, FitsTheWidthCuttingWhatMattersLeast) {
  PortStatus p = Sending("ttyUSB0");
  p.ok = 123;
  p.failed = 45;
  p.resends = 11;
  struct Case {
    int columns;
    const char* kept;     // still shown
    const char* dropped;  // given way (empty: nothing to check)
  };
  // Each narrower width costs one more part: at 79 the last result, at 70 the padding between the
  // columns, at 62 the rate and at 58 the percent, after which the unit counts follow the blocks
  // directly. A width of 0 means no limit, so that case skips the length check.
  const Case cases[] = {
      {0, "last checksums-match", ""},
      {79, "19.9/s", "last checksums-match"},
      {70, "1021/2112 48% 19.9/s", "last"},
      {62, "1021/2112 48% ", "/s"},
      {58, "1021/2112 123", "%"},
  };
  for (const Case& c : cases) {
    const std::string line = StationDisplay::LiveLine(p, 7, c.columns);
    if (c.columns > 0) {
      EXPECT_LE(line.size(), static_cast<std::size_t>(c.columns)) << line;
    }
    EXPECT_NE(line.find(c.kept), std::string::npos) << c.columns << ": " << line;
    if (*c.dropped != 0) {
      EXPECT_EQ(line.find(c.dropped), std::string::npos) << c.columns << ": " << line;
    }
    EXPECT_NE(line.find("123 ok"), std::string::npos) << c.columns << ": " << line;
    EXPECT_NE(line.find("45 failed"), std::string::npos) << c.columns << ": " << line;
    EXPECT_NE(line.find("11 resends"), std::string::npos) << c.columns << ": " << line;
  }
  // The cable flag stays with the counts.
  p.check_cable = true;
  const std::string flagged = StationDisplay::LiveLine(p, 7, 72);
  EXPECT_LE(flagged.size(), 72u) << flagged;
  EXPECT_NE(flagged.find("123 ok 45 failed 11 resends  CHECK CABLE"), std::string::npos) << flagged;
  // Taken back so that the next check is about the long label alone.
  p.check_cable = false;
  // A label too long for even the shortest line is cut, not the counts.
  p.label = "a-very-long-port-label";
  // The label has 22 characters, more than its column of 16.
  const std::string line = StationDisplay::LiveLine(p, 16, 60);
  EXPECT_LE(line.size(), 60u) << line;
  EXPECT_NE(line.find("123 ok 45 failed 11 resends"), std::string::npos) << line;
}

TEST(StationSummary, OneRowPerPortWithItsUnitsAndAllAtTheEnd) {
  std::ostringstream out;
  // The fields are label, ok, failed, milliseconds per block, results and resends. The second row
  // leaves out the resends, which are then printed as 0, and its time of 0 is printed as a dash
  // because nothing was measured.
  PrintSummary(out, {{"COM3", 2, 0, 50.04, {"checksums-match", "checksums-match"}, 17},
                     {"ttyUSB0", 0, 1, 0, {"port-not-opened"}}});
  // Units are ok plus failed: 2, 1 and 3 in all. The last row ends after the failed column, and as
  // the whole text is compared, column widths and trailing blanks count as well.
  EXPECT_EQ(out.str(),
            "port    units    ok failed  ms/block  resends  results\n"
            "COM3        2     2      0      50.0       17  checksums-match checksums-match\n"
            "ttyUSB0     1     0      1         -        0  port-not-opened\n"
            "all         3     2      1\n");
}

}  // namespace
}  // namespace tvu::testing
