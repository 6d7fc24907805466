#include <algorithm>
#include <cstdio>

#include "cli/report/report_output.h"
#include "cli/report/svg_chart.h"

namespace tvu::report {
namespace {

const char* ResultColor(const std::string& result) {
  if (result == "success") return "#2e7d32";
  if (result == "timeout" || result == "port-lost" || result == "port-not-open") return "#ef6c00";
  if (result == "stopped") return "#757575";
  return "#c62828";
}

std::string Cell(const std::string& text, bool number = false) {
  return std::string(number ? "<td class=\"n\">" : "<td>") + EscapeXml(text) + "</td>";
}

std::string Fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

std::string TallyRows(const std::map<std::string, Tally, NaturalOrder>& rows, const std::vector<FlaggedPort>* flagged) {
  std::string s;
  for (const auto& [name, t] : rows) {
    const bool flag = flagged != nullptr && std::any_of(flagged->begin(), flagged->end(),
                                                        [&](const FlaggedPort& p) { return p.port == name; });
    s += flag ? "<tr class=\"flag\">" : "<tr>";
    s += Cell(name) + Cell(std::to_string(t.units), true) + Cell(std::to_string(t.successes), true) +
         Cell(std::to_string(t.verified), true) + Cell(Percent(t.yield()), true) +
         Cell(Fixed(t.units > 0 ? static_cast<double>(t.resends) / t.units : 0, 1), true) + "</tr>\n";
  }
  return s;
}

constexpr const char* kStyle = R"(
body { font-family: "DejaVu Sans", Arial, sans-serif; margin: 24px auto; max-width: 820px; color: #212121; }
h1 { font-size: 22px; margin-bottom: 4px; }
h2 { font-size: 17px; margin-top: 28px; border-bottom: 1px solid #ccc; padding-bottom: 3px; }
.sub { color: #616161; font-size: 13px; }
.figures { display: flex; gap: 12px; flex-wrap: wrap; margin: 16px 0; }
.figure { border: 1px solid #ddd; border-radius: 6px; padding: 8px 14px; min-width: 110px; }
.figure b { display: block; font-size: 22px; }
.figure span { color: #616161; font-size: 12px; }
.warn { background: #fff3e0; border-left: 5px solid #ef6c00; padding: 8px 12px; margin: 8px 0; font-weight: bold; }
table { border-collapse: collapse; font-size: 13px; width: 100%; }
th, td { text-align: left; padding: 3px 8px; border-bottom: 1px solid #eee; }
td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; }
tr.flag td { color: #bf360c; font-weight: bold; }
svg.chart { width: 100%; height: auto; margin: 8px 0; font-size: 12px; }
svg .title { font-size: 15px; font-weight: bold; }
svg .small { font-size: 10px; }
svg .grid { stroke: #e0e0e0; }
svg .axis { stroke: #757575; }
svg .track { fill: #f1f1f1; }
code { font-size: 12px; }
)";

}  // namespace

std::string ReportHtml(const Figures& f, const std::string& title) {
  std::string s = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  // Nothing is fetched: no script at all, and the styles and charts are in the page.
  s += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n";
  s += "<title>TVUflash report: " + EscapeXml(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  s += "<h1>TVUflash report</h1>\n<div class=\"sub\">" + EscapeXml(title) + "</div>\n";
  if (f.all.units > 0) {
    s += "<div class=\"sub\">Units started from " + EscapeXml(f.first_started) + " to " + EscapeXml(f.last_started) +
         "</div>\n";
  }
  auto figure = [](const std::string& value, const std::string& legend) {
    return "<div class=\"figure\"><b>" + EscapeXml(value) + "</b><span>" + EscapeXml(legend) + "</span></div>";
  };
  s += "<div class=\"figures\">" + figure(std::to_string(f.all.units), "units") +
       figure(std::to_string(f.all.successes), "successes") + figure(Percent(f.all.yield()), "yield") +
       figure(std::to_string(f.all.verified), "verified") + figure(Fixed(f.median_seconds, 1) + " s", "median per unit") +
       figure(Fixed(f.slowest_seconds, 1) + " s", "slowest unit") + "</div>\n";
  for (const FlaggedPort& p : f.flagged) s += "<div class=\"warn\">" + EscapeXml(p.warning + " (" + p.why + ")") + "</div>\n";

  std::vector<Bar> hours;
  for (const HourBucket& h : f.per_hour) {
    hours.push_back({h.label, h.per_hour, Fixed(h.per_hour, 0) + " units/h (" + std::to_string(h.units) + " units)",
                     "#1565c0"});
  }
  const std::string step = f.bucket_minutes < 60 ? std::to_string(f.bucket_minutes) + " minutes"
                           : f.bucket_minutes == 60 ? std::string("hour")
                                                    : std::to_string(f.bucket_minutes / 60) + " hours";
  s += ColumnChart(hours, "Units per hour (each bar: " + step + ")", "units per hour") + "\n";

  std::vector<Bar> ports;
  for (const auto& [name, t] : f.by_port) {
    const bool flag = std::any_of(f.flagged.begin(), f.flagged.end(), [&](const FlaggedPort& p) { return p.port == name; });
    ports.push_back({name + (flag ? " (check cable)" : ""), t.yield(),
                     Percent(t.yield()) + " of " + std::to_string(t.units), flag ? "#ef6c00" : "#2e7d32"});
  }
  s += RowChart(ports, 100, "Yield by port") + "\n";

  std::vector<Bar> results;
  std::int64_t most = 0;
  for (const auto& [word, n] : f.results) most = std::max(most, n);
  for (const auto& [word, n] : f.results) results.push_back({word, static_cast<double>(n), std::to_string(n), ResultColor(word)});
  s += RowChart(results, most, "Results by kind") + "\n";

  const std::string head = "<tr><th>%s</th><th class=\"n\">units</th><th class=\"n\">ok</th><th class=\"n\">verified</th>"
                           "<th class=\"n\">yield</th><th class=\"n\">resends/unit</th></tr>\n";
  auto heading = [&](const char* what) {
    std::string h = head;
    h.replace(h.find("%s"), 2, what);
    return h;
  };
  s += "<h2>By port</h2>\n<table>\n" + heading("port") + TallyRows(f.by_port, &f.flagged) + "</table>\n";
  s += "<h2>By input</h2>\n<table>\n<tr><th>input</th><th>SHA-256</th><th class=\"n\">units</th><th class=\"n\">ok</th>"
       "<th class=\"n\">yield</th></tr>\n";
  for (const InputTally& in : f.by_input) {
    std::string names;
    for (const std::string& n : in.names) names += (names.empty() ? "" : ", ") + n;
    s += "<tr>" + Cell(names.empty() ? "(no file)" : names) + "<td><code>" +
         EscapeXml(in.sha256.empty() ? "(none)" : in.sha256.substr(0, 16) + "...") + "</code></td>" +
         Cell(std::to_string(in.tally.units), true) + Cell(std::to_string(in.tally.successes), true) +
         Cell(Percent(in.tally.yield()), true) + "</tr>\n";
  }
  s += "</table>\n";
  s += "<h2>By day</h2>\n<table>\n" + heading("day") + TallyRows(f.by_day, nullptr) + "</table>\n";
  if (!f.failures.empty()) {
    s += "<h2>Failures by result</h2>\n<table>\n<tr><th>result</th><th class=\"n\">units</th></tr>\n";
    for (const auto& [word, n] : f.failures) s += "<tr>" + Cell(word) + Cell(std::to_string(n), true) + "</tr>\n";
    s += "</table>\n";
  }
  s += "<p class=\"sub\">Time per unit: median " + Fixed(f.median_seconds, 1) + " s, slowest " +
       Fixed(f.slowest_seconds, 1) + " s (" + EscapeXml(f.slowest_unit) + ").</p>\n";
  if (f.bad_line_count > 0) {
    s += "<h2>Lines that are not records: " + std::to_string(f.bad_line_count) + "</h2>\n<table>\n";
    for (const BadLine& b : f.bad_lines) {
      s += "<tr>" + Cell(b.file + ":" + std::to_string(b.line)) + Cell(b.why) + "</tr>\n";
    }
    s += "</table>\n";
  }
  return s + "</body>\n</html>\n";
}

}  // namespace tvu::report
