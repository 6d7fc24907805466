// The report's page: texts from the records are shown, never taken as markup, and the page
// fetches nothing from elsewhere; failed ports red, the failed units listed, one batch's time
// and rate as the station gives them.
#include <gtest/gtest.h>

#include <string>

#include "cli/report/report_output.h"
#include "report/report_figures.h"

namespace tvu::report {
namespace {

UnitRecord Unit(const std::string& port, const std::string& result, int minute, const std::string& input = "/fw/a.h86") {
  UnitRecord r;
  r.host = "bench";
  r.port = port;
  r.result = result;
  r.verified = result == "success";
  r.blocks = 100;
  r.seconds = 10;
  r.input = input;
  r.input_sha256 = "cc";
  r.started_utc = 1797897600 + minute * 60;  // 2026-12-22T00:00Z
  r.started = "2026-12-22T00:0" + std::to_string(minute) + ":00+00:00";
  return r;
}

TEST(ReportPage, TextsFromTheRecordsCannotBecomeMarkupAndNothingIsFetched) {
  RecordSet set;
  set.units = {Unit("<script>alert(1)</script>", "success", 0, "/fw/<img src=x onerror=1>.h86"),
               Unit("COM\"2'", "timeout", 1)};
  set.bad_lines = {{"/tmp/<b>.jsonl", 3, "not JSON"}};
  set.bad_line_count = 1;
  const std::string page = ReportHtml(ComputeFigures(set), "a&b.jsonl");
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_EQ(page.find("/tmp/<b>"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;"), std::string::npos);
  EXPECT_NE(page.find("COM&quot;2&#39;"), std::string::npos);
  EXPECT_NE(page.find("a&amp;b.jsonl"), std::string::npos);
  // No address but the SVG namespace's, no link, no file from elsewhere.
  std::string rest = page;
  for (std::size_t at; (at = rest.find("xmlns=\"http://www.w3.org/2000/svg\"")) != std::string::npos;) rest.erase(at, 34);
  EXPECT_EQ(rest.find("://"), std::string::npos);
  EXPECT_EQ(rest.find("href"), std::string::npos);
  EXPECT_EQ(rest.find(" src=\""), std::string::npos);
  EXPECT_EQ(rest.find("url("), std::string::npos);
  EXPECT_EQ(rest.find("@import"), std::string::npos);
  // The three charts.
  std::size_t charts = 0;
  for (std::size_t at = 0; (at = page.find("<svg", at)) != std::string::npos; ++at) ++charts;
  EXPECT_EQ(charts, 3u);
}

// The row of `label` in the page's yield chart: its track and its bar.
std::string YieldRow(const std::string& page, const std::string& label) {
  const std::size_t chart = page.find("aria-label=\"Yield by port");
  const std::size_t at = page.find(">" + label + "</text>", chart);
  if (chart == std::string::npos || at == std::string::npos) return {};
  return page.substr(at, page.find("</title></rect>", at) - at);
}

TEST(ReportPage, APortWhoseUnitsFailedIsARedBarAndTheFailedUnitsAreListed) {
  RecordSet set;
  set.units = {Unit("COM3", "success", 0), Unit("COM9", "timeout", 1), Unit("COM9", "verify-failed", 2),
               Unit("COM4", "success", 3), Unit("COM4", "port-lost", 4)};
  set.units[1].unit_serial = "SN4711";
  set.units[1].message = "No answer from the unit at block 300";
  const std::string page = ReportHtml(ComputeFigures(set), "a.jsonl");
  // Every unit of COM9 failed: the whole row is red, no grey track. Half of COM4's.
  const std::string com9 = YieldRow(page, "COM9"), com4 = YieldRow(page, "COM4"), com3 = YieldRow(page, "COM3");
  EXPECT_NE(com9.find("width=\"450.0\" height=\"18.0\" fill=\"#c62828\"/>"), std::string::npos) << com9;
  EXPECT_NE(com9.find("width=\"0.0\""), std::string::npos) << com9;
  EXPECT_EQ(com9.find("class=\"track\""), std::string::npos) << com9;
  EXPECT_NE(com4.find("fill=\"#c62828\"/>"), std::string::npos) << com4;
  EXPECT_NE(com4.find("width=\"225.0\""), std::string::npos) << com4;
  EXPECT_NE(com3.find("width=\"450.0\" height=\"18.0\" fill=\"#2e7d32\""), std::string::npos) << com3;
  // The list: port, time, serial when there is one, where it failed; oldest first.
  const std::size_t list = page.find("<h2>Failed units: 3</h2>");
  ASSERT_NE(list, std::string::npos) << page;
  EXPECT_NE(page.find("<tr><td>COM9</td><td>2026-12-22T00:01:00+00:00</td><td>SN4711</td><td class=\"fail\">timeout</td>"
                      "<td>No answer from the unit at block 300</td></tr>", list), std::string::npos);
  const std::size_t second = page.find("<td>COM9</td><td>2026-12-22T00:02:00+00:00</td><td>-</td>", list);
  EXPECT_NE(second, std::string::npos);
  EXPECT_LT(second, page.find("<td>COM4</td><td>2026-12-22T00:04:00+00:00</td>", list));
  EXPECT_EQ(page.find("Units flashed more than once"), std::string::npos);
}

TEST(ReportPage, OneBatchHasOneStartTimeAndItsRateWhileWorkingAgreesWithTheStation) {
  // Four ports start together and take 112 s: a station counts 129 an hour. In the clock's
  // five-minute bar they are 48 an hour, and the page says why.
  RecordSet set;
  for (const char* port : {"COM3", "COM4", "COM5", "COM6"}) {
    set.units.push_back(Unit(port, "success", 0));
    set.units.back().seconds = 112;
  }
  const Figures f = ComputeFigures(set);
  EXPECT_EQ(f.working_seconds, 112);
  const std::string page = ReportHtml(f, "a.jsonl");
  EXPECT_NE(page.find("Units started at 2026-12-22T00:00:00+00:00<"), std::string::npos);
  EXPECT_EQ(page.find(" to 2026-12-22T00:00:00+00:00"), std::string::npos);
  EXPECT_NE(page.find("<b>128.6/h</b><span>units per hour while working</span>"), std::string::npos);
  EXPECT_NE(page.find("48 units/h (4 units)"), std::string::npos);
  EXPECT_NE(page.find("4 units in one bar are 48 per hour"), std::string::npos);
  EXPECT_NE(page.find("over the 1 min 52 s in which at least one unit was being flashed"), std::string::npos);
  EXPECT_EQ(ReportJson(f)["units_per_hour_working"], 128.6);
  // The same batch a minute later on one port: the time in which a unit ran counts once.
  set.units.push_back(Unit("COM3", "success", 1));
  set.units.back().seconds = 112;
  EXPECT_EQ(ComputeFigures(set).working_seconds, 172);
}

}  // namespace
}  // namespace tvu::report
