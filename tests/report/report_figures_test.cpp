// The report's figures from unit records: yields by port, input and day, the median and the
// slowest unit, the ports flagged for their cable, units per hour.
#include <gtest/gtest.h>

#include <string>

#include "report/cable_check.h"
#include "report/report_figures.h"

namespace tvu::report {
namespace {

// Feeds hand-made unit records to ComputeFigures and compares the tallies, orders, flags and
// hourly rates it returns. Unit places a record some minutes after 2026-12-22T00:00 UTC and writes
// that moment as seconds and as text, which must agree: minute 1445 is 2026-12-23T00:05. Minutes
// must be from 0 to below ten days, as the day is added to 22 with no carry into the next month.
// The 100 blocks matter to the cable cases, which weigh resends against them.
UnitRecord Unit(const std::string& port, const std::string& result, long long minute, int resends = 0,
                double seconds = 10, const std::string& sha = "aa", const std::string& input = "/fw/a.h86") {
  UnitRecord r;
  r.host = "bench";
  r.port = port;
  r.result = result;
  r.verified = result == "success" && resends == 0;
  r.blocks = 100;
  r.resends = resends;
  r.seconds = seconds;
  r.input = input;
  r.input_sha256 = sha;
  r.started_utc = 1797897600 + minute * 60;  // 2026-12-22T00:00Z
  const long long day = minute / (24 * 60);
  char text[64];
  std::snprintf(text, sizeof text, "2026-12-%02lldT%02lld:%02lld:00+00:00", 22 + day, minute / 60 % 24, minute % 60);
  r.started = text;
  return r;
}

// The ports in counting order, as the station's tiles are: COM5 before COM12.
TEST(ReportFigures, PortsInCountingOrder) {
  // Sorted as text these would come out as COM1, COM100, COM12, COM5.
  RecordSet set;
  set.units = {Unit("COM12", "success", 0), Unit("COM5", "success", 1), Unit("COM100", "success", 2),
               Unit("COM1", "success", 3)};
  const Figures f = ComputeFigures(set);
  std::vector<std::string> ports;
  for (const auto& [port, tally] : f.by_port) ports.push_back(port);
  EXPECT_EQ(ports, (std::vector<std::string>{"COM1", "COM5", "COM12", "COM100"}));
}

TEST(ReportFigures, CountYieldsByPortInputAndDay) {
  RecordSet set;
  // The success with 4 resends is not verified, hence 3 successes but 2 verified. Its 4 resends
  // and the later lone time-out are too little to flag COM2.
  set.units = {Unit("COM1", "success", 0, 0, 10), Unit("COM1", "upload-failed", 1, 0, 30),
               Unit("COM2", "success", 2, 4, 20, "bb", "/fw/b.h86"), Unit("COM2", "timeout", 24 * 60, 0, 300, "bb", "/x/b.h86"),
               Unit("COM2", "success", 24 * 60 + 5, 0, 12)};
  const Figures f = ComputeFigures(set);
  EXPECT_EQ(f.all.units, 5);
  EXPECT_EQ(f.all.successes, 3);
  EXPECT_EQ(f.all.verified, 2);
  EXPECT_EQ(f.failures.at("upload-failed"), 1);
  EXPECT_EQ(f.failures.at("timeout"), 1);
  EXPECT_EQ(f.failures.count("success"), 0u);
  EXPECT_EQ(f.results.at("success"), 3);
  EXPECT_DOUBLE_EQ(f.by_port.at("COM1").yield(), 50);
  EXPECT_EQ(f.by_port.at("COM2").units, 3);
  EXPECT_EQ(f.by_port.at("COM2").resends, 4);
  EXPECT_EQ(f.by_day.at("2026-12-22").units, 3);
  EXPECT_EQ(f.by_day.at("2026-12-23").successes, 1);
  ASSERT_EQ(f.by_input.size(), 2u);
  EXPECT_EQ(f.by_input[0].sha256, "aa");  // most units first
  EXPECT_EQ(f.by_input[0].tally.units, 3);
  // Inputs are grouped by digest and named without their folder: /fw/b.h86 and /x/b.h86 share bb
  // and give one name.
  EXPECT_EQ(f.by_input[1].names, (std::vector<std::string>{"b.h86"}));
  // Failed runs count too: of 10, 12, 20, 30 and 300 the middle is 20, where the mean would be
  // 74.4.
  EXPECT_DOUBLE_EQ(f.median_seconds, 20);
  EXPECT_DOUBLE_EQ(f.slowest_seconds, 300);
  EXPECT_EQ(f.slowest_unit, "COM2, started 2026-12-23T00:00:00+00:00");
  EXPECT_TRUE(f.flagged.empty());
}

struct FlagCase {
  const char* name;
  std::vector<std::pair<const char*, int>> units;  // result and resends, in order
  bool flagged;
};

class CableFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(CableFlags, ThreeStrugglingUnitsInARowFlagThePort) {
  RecordSet set;
  long long minute = 0;
  for (const auto& [result, resends] : GetParam().units) set.units.push_back(Unit("COM4", result, minute++, resends));
  set.units.push_back(Unit("COM1", "success", minute++));
  const Figures f = ComputeFigures(set);
  ASSERT_EQ(f.flagged.size(), GetParam().flagged ? 1u : 0u);
  if (GetParam().flagged) {
    EXPECT_EQ(f.flagged[0].port, "COM4");
    EXPECT_EQ(f.flagged[0].warning, "check the cable or adapter of COM4");
  }
}

// With 100 blocks a unit counts as struggling from 10 resends, even if it succeeded; 9 are too
// few. ResendsAndTimeOuts shows that a good fourth unit does not clear the flag. ABreakBetween has
// four time-outs but never three in a row. An upload-failed without resends does not count against
// the cable.
INSTANTIATE_TEST_SUITE_P(
    Cases, CableFlags,
    ::testing::Values(FlagCase{"ThreeTimeOuts", {{"timeout", 0}, {"timeout", 0}, {"timeout", 0}}, true},
                      FlagCase{"ManyResends", {{"success", 40}, {"success", 10}, {"checksums-different", 12}}, true},
                      FlagCase{"ResendsAndTimeOuts", {{"success", 40}, {"timeout", 0}, {"success", 33}, {"success", 0}}, true},
                      FlagCase{"ABreakBetween", {{"timeout", 0}, {"timeout", 0}, {"success", 0}, {"timeout", 0}, {"timeout", 0}}, false},
                      FlagCase{"FewResends", {{"success", 9}, {"success", 9}, {"success", 9}}, false},
                      FlagCase{"FailuresOfTheUnits", {{"upload-failed", 0}, {"upload-failed", 0}, {"upload-failed", 0}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// These limits fit a tenth of the blocks with a floor of 3: 2000 blocks need 200 resends, while a
// tenth of 5 would be less than one.
TEST(CableCheck, ASmallUploadNeedsThreeResendsToCount) {
  EXPECT_FALSE(UnitStruggled("success", 2, 5));
  EXPECT_TRUE(UnitStruggled("success", 3, 5));
  EXPECT_FALSE(UnitStruggled("success", 199, 2000));
  EXPECT_TRUE(UnitStruggled("success", 200, 2000));
}

TEST(ReportFigures, UnitsPerHourInFiveMinuteStepsOverAnAfternoon) {
  RecordSet set;
  for (int i = 0; i < 12; ++i) set.units.push_back(Unit("COM1", "success", 60 + i));  // 01:00 to 01:11
  set.units.push_back(Unit("COM1", "success", 60 + 40));
  const Figures f = ComputeFigures(set);
  EXPECT_EQ(f.bucket_minutes, 5);
  // Empty steps between the first and last unit are kept: 40 / 5 + 1 = 9, of which 01:15 to 01:35
  // hold none.
  ASSERT_EQ(f.per_hour.size(), 9u);  // 01:00 .. 01:40
  EXPECT_EQ(f.per_hour[0].label, "12-22 01:00");
  EXPECT_EQ(f.per_hour[0].units, 5);
  // A step's count is scaled to an hour: 5 units * 60 / 5 minutes = 60.
  EXPECT_DOUBLE_EQ(f.per_hour[0].per_hour, 60);
  EXPECT_EQ(f.per_hour[2].units, 2);
  EXPECT_EQ(f.per_hour[8].units, 1);
  EXPECT_EQ(f.per_hour[8].label, "12-22 01:40");
}

TEST(ReportFigures, UnitsPerHourInHoursOverTwoDays) {
  RecordSet set;
  // Minute 47 * 60 + 59 = 2879 falls in hourly step 47, the last of 48. The longer span widens the
  // step from 5 to 60 minutes.
  set.units = {Unit("COM1", "success", 0), Unit("COM1", "success", 30), Unit("COM1", "success", 47 * 60 + 59)};
  const Figures f = ComputeFigures(set);
  EXPECT_EQ(f.bucket_minutes, 60);
  ASSERT_EQ(f.per_hour.size(), 48u);
  EXPECT_EQ(f.per_hour[0].units, 2);
  EXPECT_EQ(f.per_hour[47].label, "12-23 23:00");
}

}  // namespace
}  // namespace tvu::report
