// What the station's display makes of its figures: the live line of a port flagged for its
// cable, and the station's line below the ports' (on a terminal) or of its own (piped).
#include <gtest/gtest.h>

#include <sstream>

#include "cli/station/station_display.h"

namespace tvu::testing {
namespace {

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
