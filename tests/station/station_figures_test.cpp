// A station's live figures: units per hour over the last ten units and since the start, the
// first-pass yield (a run after a failure on the same port is that unit again), per port its
// resends and idle time, and the port flagged for its cable once three units in a row struggled.
#include <gtest/gtest.h>

#include "station/station_figures.h"

namespace tvu::testing {
namespace {

using namespace std::chrono_literals;
using Clock = StationFigures::Clock;

TEST(StationFigures, UnitsPerHourSinceTheStartAndOverTheLastTen) {
  const Clock::time_point t0{};
  StationFigures f(t0);
  // Twelve units a minute apart, then five minutes of nothing and one more.
  for (int i = 1; i <= 12; ++i) f.UnitEnded("COM1", "success", 0, 100, t0 + i * 1min);
  f.UnitEnded("COM1", "success", 0, 100, t0 + 17min);
  EXPECT_EQ(f.units(), 13);
  EXPECT_DOUBLE_EQ(f.PerHour(t0 + 30min), 26);
  // The last ten: from the end of the third unit to the end of the thirteenth, 14 minutes.
  EXPECT_NEAR(f.PerHourLastTen(), 10 * 60 / 14.0, 1e-9);
  EXPECT_EQ(f.Line(t0 + 30min), "13 units, 26.0/h (last 10: 42.9/h), first-pass yield 100.0 %");
}

TEST(StationFigures, OneUnitIsNoUnits) {
  const Clock::time_point t0{};
  StationFigures f(t0);
  f.UnitEnded("COM1", "success", 0, 100, t0 + 1min);
  EXPECT_EQ(f.Line(t0 + 1min).rfind("1 unit, ", 0), 0u) << f.Line(t0 + 1min);
}

TEST(StationFigures, AUnitTriedAgainAfterItFailedIsNoFirstPass) {
  StationFigures f(Clock::time_point{});
  const Clock::time_point t{};
  f.UnitEnded("COM1", "success", 0, 100, t);
  f.UnitEnded("COM1", "upload-failed", 0, 100, t);  // a unit that failed ...
  f.UnitEnded("COM1", "success", 0, 100, t);        // ... and passed when tried again
  f.UnitEnded("COM2", "timeout", 0, 100, t);        // failed, not tried again on COM2
  f.UnitEnded("COM1", "success", 0, 100, t);
  // Four units; two of them passed on their first run.
  EXPECT_DOUBLE_EQ(f.FirstPassYield(), 50);
  EXPECT_EQ(f.ports().at("COM1").units, 4);
  EXPECT_EQ(f.ports().at("COM1").failed, 1);
}

TEST(StationFigures, APortIsFlaggedOnceWhenThreeUnitsInARowStruggled) {
  StationFigures f(Clock::time_point{});
  const Clock::time_point t{};
  EXPECT_FALSE(f.UnitEnded("ttyUSB3", "success", 15, 30, t));
  EXPECT_FALSE(f.UnitEnded("ttyUSB3", "success", 14, 30, t));
  EXPECT_FALSE(f.UnitEnded("ttyUSB0", "timeout", 0, 30, t));
  EXPECT_TRUE(f.UnitEnded("ttyUSB3", "timeout", 2, 30, t));
  EXPECT_FALSE(f.UnitEnded("ttyUSB3", "timeout", 0, 30, t));  // flagged already
  EXPECT_TRUE(f.flagged("ttyUSB3"));
  EXPECT_FALSE(f.flagged("ttyUSB0"));
  EXPECT_DOUBLE_EQ(f.ports().at("ttyUSB3").resends_per_unit(), 31 / 4.0);
  f.Idle("ttyUSB0", 1500ms);
  f.Idle("ttyUSB0", 500ms);
  EXPECT_DOUBLE_EQ(f.ports().at("ttyUSB0").idle_seconds, 2.0);
  EXPECT_EQ(f.Line(Clock::time_point{} + 1h), "5 units, 5.0/h (last 5: 0.0/h), first-pass yield 50.0 %");
}

}  // namespace
}  // namespace tvu::testing
