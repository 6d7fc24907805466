// The report's page: texts from the records are shown, never taken as markup, and the page
// fetches nothing from elsewhere.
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

}  // namespace
}  // namespace tvu::report
