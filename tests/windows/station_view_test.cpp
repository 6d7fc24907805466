// What a station tile and the grid show, from the port's status alone: the colours an operator
// reads from two metres, the reason a failed tile keeps until its next unit, and a grid that
// gives 1 to 32 ports tiles their lines can fit in on a 1366 x 768 screen.
#include <gtest/gtest.h>

#include <string>

#include "win32/station/figures_look.h"
#include "win32/station/tile_grid.h"
#include "win32/station/tile_look.h"

namespace tvu::win32 {
namespace {

// One row of the table below: the status fields to set, then the look expected from them. `what`
// is printed when a check fails, and `reason_shown` tells whether the reason line handed in must
// come back or be dropped.
struct LookCase {
  const char* what;
  PortPhase phase;
  const char* last_result;
  bool check_cable;
  TileTone tone;
  const char* big;
  bool reason_shown;
};

TEST(StationTile, ToneAndReasonFollowThePortsPhaseAndLastResult) {
  const std::string line = "Result: timeout: no answer from the unit";
  // Together the rows fix which input wins. A working phase hides the last result, a failed result
  // outranks the cable flag, and the flag outranks a pass. Reopening gives the cable tone even
  // with the flag off.
  const LookCase cases[] = {
      {"before the first unit", PortPhase::Opening, "", false, TileTone::Waiting, "WAITING", false},
      {"waiting for the first unit", PortPhase::Waiting, "", false, TileTone::Waiting, "WAITING", false},
      {"a unit passed, the next awaited", PortPhase::Waiting, "success", false, TileTone::Pass, "PASS", false},
      {"a unit failed, the next awaited", PortPhase::Waiting, "timeout", false, TileTone::Fail, "FAIL", true},
      {"the failed port is done", PortPhase::Done, "port-not-open", false, TileTone::Fail, "FAIL", true},
      {"the next unit began after a fail", PortPhase::Erasing, "timeout", false, TileTone::Working, "WORKING", false},
      {"sending", PortPhase::Sending, "success", false, TileTone::Working, "WORKING", false},
      {"checking the flash", PortPhase::Checking, "", false, TileTone::Working, "WORKING", false},
      {"a flagged port between units", PortPhase::Waiting, "success", true, TileTone::CheckCable, "CHECK CABLE", false},
      {"a flagged port's fail stays red", PortPhase::Waiting, "halted", true, TileTone::Fail, "FAIL", true},
      {"the port was lost", PortPhase::Reopening, "", false, TileTone::CheckCable, "CHECK CABLE", false},
      {"the next serial asked for after a fail", PortPhase::Serial, "timeout", false, TileTone::Fail, "FAIL", true},
  };
  for (const LookCase& c : cases) {
    PortStatus p;
    p.label = "COM3";
    p.phase = c.phase;
    p.last_result = c.last_result;
    p.check_cable = c.check_cable;
    const TileLook t = LookOf(p, line);
    EXPECT_EQ(t.tone, c.tone) << c.what;
    EXPECT_EQ(t.big, c.big) << c.what;
    // Every row is given the same non-empty line, so an empty reason shows that the look dropped
    // it, not that there was none to show.
    EXPECT_EQ(t.reason, c.reason_shown ? line : std::string()) << c.what;
    // Compared apart from the tone because the two can differ: the "halted" row is red with the
    // flag set, and the Reopening row has the cable tone with it clear.
    EXPECT_EQ(t.check_cable, c.check_cable) << c.what;
  }
}

TEST(StationTile, ARefusedSerialIsSaidOnlyWhileThePortAsksAgain) {
  PortStatus p;
  p.phase = PortPhase::Serial;
  const std::string note = "XX12 does not match SN[0-9]{4}; give the serial number again";
  EXPECT_EQ(LookOf(p, "", note).phase, note);
  EXPECT_EQ(LookOf(p, "", "").phase, "scan the unit's serial number");
  // The note is still passed in after the phase changes, so the phase alone must keep a stale
  // refusal off the tile.
  p.phase = PortPhase::Erasing;
  EXPECT_EQ(LookOf(p, "", note).phase, "erasing the flash");
}

TEST(StationTile, ProgressShowsBlockOfBlocksAndRateOnlyWhileSending) {
  PortStatus p;
  p.label = "COM4";
  p.unit = 3;
  p.phase = PortPhase::Sending;
  p.block = 812;
  p.blocks = 2052;
  p.rate = 41.26;
  p.ok = 2;
  p.failed = 1;
  TileLook t = LookOf(p, "");
  EXPECT_EQ(t.progress, "block 812 of 2052, 41.3 blocks/s");
  // 812 * 1000 / 2052 is 395.7, so the expected 395 means the share is cut down, not rounded,
  // unlike the rate above, where 41.26 becomes 41.3.
  EXPECT_EQ(t.permille, 395);
  EXPECT_EQ(t.unit, "unit 3");
  EXPECT_EQ(t.counts, "2 ok, 1 failed");
  EXPECT_TRUE(t.stoppable);
  // Block, blocks and rate keep their values here; the empty progress and the zero must come from
  // the phase.
  p.phase = PortPhase::Done;
  t = LookOf(p, "");
  EXPECT_EQ(t.progress, "");
  EXPECT_EQ(t.permille, 0);
  EXPECT_FALSE(t.stoppable);
}

TEST(StationGrid, EveryCountUpTo32FitsReadableTilesWithoutAnEmptyRow) {
  // The tile area of a maximised window on 1366 x 768 (title bar, task bar and figures strip off).
  const int width = 1354, height = 560;
  for (int n = 1; n <= 32; ++n) {
    // With 32 ports the limits leave one answer: at least 160 pixels of width allows 8 columns at
    // most, at least 120 of height allows 4 rows, and 8 * 4 is exactly 32, with tiles of 169 by
    // 140.
    const TileGrid g = GridFor(n, width, height);
    EXPECT_GE(g.columns * g.rows, n) << n;
    // The rows before the last must hold fewer than n tiles, so the last row has at least one.
    EXPECT_LT((g.rows - 1) * g.columns, n) << n << " ports leave a row empty";
    EXPECT_GE(width / g.columns, 160) << n;
    EXPECT_GE(height / g.rows, 120) << n;
  }
  // The loop would accept 3 columns by 2 rows for 4 ports, since 1 * 3 is below 4; this asks for a
  // grid with no spare cell.
  EXPECT_EQ(GridFor(4, width, height).columns * GridFor(4, width, height).rows, 4);
}

TEST(StationFigures, WaitingRecordsAppearOnlyWhenRecordsGoElsewhereAndWarnWhenAny) {
  StationNumbers n;
  n.units = 12;
  n.per_hour = 41.26;
  n.per_hour_last_ten = 45;
  n.first_pass_yield = 91.66;
  n.records_written = 12;
  std::vector<FigureCell> cells = FigureCells(n);
  // ASSERT stops the test here on a wrong count, since the lines below index into the vector.
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ(cells[1].value, "41.3");
  EXPECT_EQ(cells[3].value, "91.7 %");
  EXPECT_EQ(cells[4].value, "none");
  EXPECT_FALSE(cells[4].warn);
  n.flagged = {"COM5", "COM7"};
  // Setting this count is what adds the seventh cell, at the end, so the indexes of the first six
  // stay the same.
  n.records_waiting = 3;
  cells = FigureCells(n);
  ASSERT_EQ(cells.size(), 7u);
  EXPECT_EQ(cells[4].value, "COM5, COM7");
  EXPECT_TRUE(cells[4].warn);
  EXPECT_EQ(cells[6].caption, "records waiting");
  EXPECT_TRUE(cells[6].warn);
}

}  // namespace
}  // namespace tvu::win32
