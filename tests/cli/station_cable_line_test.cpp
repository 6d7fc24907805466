// What the station's display makes of its figures: the live line of a port flagged for its
// cable, the station's line below the ports' (on a terminal) or of its own (piped), and the
// table at the end.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/station/figures_table.h"
#include "cli/station/station_display.h"

namespace tvu::testing {
namespace {

using namespace std::chrono_literals;
using Clock = StationFigures::Clock;

TEST(StationFiguresTable, PerPortResendsIdleTimeAndTheCableWarningThenTheStationsLine) {
  StationFigures f(Clock::time_point{});
  const Clock::time_point t{};
  f.UnitEnded("ttyUSB3", "success", 15, 30, t);
  f.UnitEnded("ttyUSB3", "success", 14, 30, t);
  f.UnitEnded("ttyUSB0", "timeout", 0, 30, t);
  f.UnitEnded("ttyUSB3", "timeout", 2, 30, t);
  f.UnitEnded("ttyUSB3", "timeout", 0, 30, t);
  f.Idle("ttyUSB0", 2s);
  std::ostringstream out;
  PrintStationFigures(out, f, {"ttyUSB0", "ttyUSB3", "COM9"}, Clock::time_point{} + 1h);
  EXPECT_EQ(out.str(),
            "port    resends/unit   idle s\n"
            "ttyUSB0          0.0      2.0\n"
            "ttyUSB3          7.8      0.0  check the cable or adapter of ttyUSB3\n"
            "COM9             0.0      0.0\n"
            "station: 5 units, 5.0/h (last 5: 0.0/h), first-pass yield 50.0 %\n");
}

TEST(StationDisplay, TheLiveLinesSayWhichCableToCheckAndTheStationsFigures) {
  PortStatus p;
  p.label = "ttyUSB3";
  p.phase = PortPhase::Waiting;
  EXPECT_EQ(StationDisplay::LiveLine(p, 7).find("CHECK CABLE"), std::string::npos);
  p.check_cable = true;
  const std::string line = StationDisplay::LiveLine(p, 7);
  EXPECT_EQ(line.substr(line.size() - 13), "  CHECK CABLE");

  std::ostringstream piped, err, terminal;
  StationDisplay plain(piped, err, false, 80);
  plain.Figures("3 units, 60.0/h (last 3: 60.0/h), first-pass yield 100.0 %");
  EXPECT_EQ(piped.str(), "station: 3 units, 60.0/h (last 3: 60.0/h), first-pass yield 100.0 %\n");
  StationDisplay live(terminal, err, true, 120);
  live.Figures("3 units");
  live.Show({&p}, true);
  EXPECT_NE(terminal.str().find("station: 3 units\n"), std::string::npos);
}

}  // namespace
}  // namespace tvu::testing
