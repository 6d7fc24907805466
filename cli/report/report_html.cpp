/*
 * Builds the report page as one string, appended from top to bottom: head and styles, key figures,
 * warnings, charts, tables, and last the lists of failed units, units flashed again and lines that
 * are not records. Text taken from the records goes through EscapeXml, either directly, inside
 * Cell or the figure lambda, or in the chart functions, so callers hand over raw text. Some div
 * elements are opened in one statement and closed several statements later, so moving an append
 * can break the page's nesting. The numbers come ready in Figures; only averages, shares of a list
 * and wording are worked out here.
 */
#include <algorithm>
#include <cstdio>

#include "cli/report/report_output.h"
#include "cli/report/svg_chart.h"

namespace tvu::report {
namespace {

// The words are compared exactly, and one that is not listed gets the red of a failure. A new
// result word therefore shows as a failure until it is given a colour here.
const char* ResultColor(const std::string& result) {
  if (result == "success") return "#2e7d32";
  if (result == "timeout" || result == "port-lost" || result == "port-not-open") return "#ef6c00";
  if (result == "stopped") return "#757575";
  return "#c62828";
}

// Escapes the text itself, so it must be given raw text: passing "&amp;" would show those five
// characters on the page. With `number` set, the cell gets the class "n", which the style aligns
// to the right.
std::string Cell(const std::string& text, bool number = false) {
  return std::string(number ? "<td class=\"n\">" : "<td>") + EscapeXml(text) + "</td>";
}

std::string Fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// Writes six cells per row, in the order of the `head` row that ReportHtml puts above them; a
// column added here needs one there too. `flagged` may be null, as for the table by day, and then
// no row is marked.
std::string TallyRows(const std::map<std::string, Tally, NaturalOrder>& rows, const std::vector<FlaggedPort>* flagged) {
  std::string s;
  for (const auto& [name, t] : rows) {
    const bool flag = flagged != nullptr && std::any_of(flagged->begin(), flagged->end(),
                                                        [&](const FlaggedPort& p) { return p.port == name; });
    // A flagged port keeps the "flag" class even when every unit on it failed, because that test
    // comes first. A row with no units stays plain: nothing failed there.
    s += flag ? "<tr class=\"flag\">" : t.units > 0 && t.successes == 0 ? "<tr class=\"fail\">" : "<tr>";
    // The last cell is the mean of resends per unit, converted to double before the division: 7
    // resends over 2 units give 3.5, not 3. The test for units keeps a row without any from
    // dividing by zero.
    s += Cell(name) + Cell(std::to_string(t.units), true) + Cell(std::to_string(t.successes), true) +
         Cell(std::to_string(t.verified), true) + Cell(Percent(t.yield()), true) +
         Cell(Fixed(t.units > 0 ? static_cast<double>(t.resends) / t.units : 0, 1), true) + "</tr>\n";
  }
  return s;
}

// The failed units and the units flashed again the page lists at the most.
constexpr std::size_t kUnitsListedOnPage = 300;

// Holds class names used in two places: the tables and boxes of this page, and the SVG of the
// charts, which takes "chart", "title", "small", "grid", "axis" and "track" from here. Renaming
// one means changing the code that writes it as well.
constexpr const char* kStyle = R"(
body { font-family: "DejaVu Sans", Arial, sans-serif; margin: 24px auto; padding: 0 24px; max-width: 1680px; color: #212121; }
h1 { font-size: 22px; margin-bottom: 4px; }
h2 { font-size: 17px; margin-top: 28px; border-bottom: 1px solid #ccc; padding-bottom: 3px; }
.sub { color: #616161; font-size: 13px; }
.figures { display: flex; gap: 12px; flex-wrap: nowrap; overflow-x: auto; margin: 16px 0; }
.figure { flex: 1 1 0; border: 1px solid #ddd; border-radius: 6px; padding: 8px 14px; white-space: nowrap; }
.figure b { display: block; font-size: 22px; }
.figure span { color: #616161; font-size: 12px; }
.figure.bad b { color: #c62828; }
.warn { background: #fff3e0; border-left: 5px solid #ef6c00; padding: 8px 12px; margin: 8px 0; font-weight: bold; }
.columns { display: grid; grid-template-columns: repeat(auto-fit, minmax(520px, 1fr)); gap: 8px 32px; align-items: start; }
.note { color: #424242; font-size: 13px; margin: 0 0 8px 0; max-width: 1100px; }
table { border-collapse: collapse; font-size: 13px; width: 100%; }
th, td { text-align: left; padding: 3px 8px; border-bottom: 1px solid #eee; }
td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; }
tr.flag td { color: #bf360c; font-weight: bold; }
tr.fail td, td.fail { color: #c62828; font-weight: bold; }
svg.chart { width: 100%; height: auto; margin: 8px 0; font-size: 12px; }
svg .title { font-size: 15px; font-weight: bold; }
svg .small { font-size: 10px; }
svg .grid { stroke: #e0e0e0; }
svg .axis { stroke: #757575; }
svg .track { fill: #f1f1f1; }
code { font-size: 12px; }
)";

// The same red as the fallback of ResultColor and the "fail" cells, so that failure has one colour
// in charts and tables.
constexpr const char* kFailedColor = "#c62828";

// The same comparison by exact port name that TallyRows makes, so the chart and the table mark the
// same ports.
bool Flagged(const Figures& f, const std::string& port) {
  return std::any_of(f.flagged.begin(), f.flagged.end(), [&](const FlaggedPort& p) { return p.port == port; });
}

// The heading gives the full count, while the rows are limited both by kUnitsListedOnPage and by
// how many units `failed_units` holds. With 1000 failures and 500 of them held, the heading says
// 1000 and 300 rows follow.
std::string FailedUnits(const Figures& f) {
  const std::size_t shown = std::min(kUnitsListedOnPage, f.failed_units.size());
  std::string s = "<h2>Failed units: " + std::to_string(f.failed_unit_count) + "</h2>\n";
  // Compared with the full count and not with the size of the list, so the note also appears when
  // the list itself is the shorter one: 250 units held out of 400 failures give 250 rows and the
  // note.
  if (static_cast<std::int64_t>(shown) < f.failed_unit_count) {
    s += "<p class=\"sub\">The first " + std::to_string(shown) + " by their start; <code>tvuflash report --json</code> "
         "with <code>--since</code>, <code>--port</code> or <code>--unit-serial</code> finds the others.</p>\n";
  }
  s += "<table>\n<tr><th>port</th><th>started</th><th>unit serial</th><th>result</th><th>where it failed</th></tr>\n";
  for (std::size_t i = 0; i < shown; ++i) {
    const FailedUnit& u = f.failed_units[i];
    // A unit without a serial number gets "-" in place of an empty cell. The result cell is
    // written by hand because Cell has no "fail" class, so it has to call EscapeXml itself.
    s += "<tr>" + Cell(u.port) + Cell(u.started) + Cell(u.unit_serial.empty() ? "-" : u.unit_serial) +
         "<td class=\"fail\">" + EscapeXml(u.result) + "</td>" + Cell(u.message) + "</tr>\n";
  }
  return s + "</table>\n";
}

// Unlike FailedUnits there is no separate total: the size of `reflashed` is the count in the
// heading, so the list has to hold every such unit.
std::string ReflashedUnits(const Figures& f) {
  const std::size_t shown = std::min(kUnitsListedOnPage, f.reflashed.size());
  std::string s = "<h2>Units flashed more than once: " + std::to_string(f.reflashed.size()) + "</h2>\n";
  if (shown < f.reflashed.size()) s += "<p class=\"sub\">The first " + std::to_string(shown) + " by serial number.</p>\n";
  s += "<table>\n<tr><th>unit serial</th><th class=\"n\">successful runs</th><th>first</th><th>last</th><th>ports</th></tr>\n";
  for (std::size_t i = 0; i < shown; ++i) {
    const ReflashedUnit& u = f.reflashed[i];
    std::string ports;
    // The separator goes in front of a port only when one is already there: one port gives "p1",
    // two give "p1, p2", and no comma is left at the end.
    for (const std::string& p : u.ports) ports += (ports.empty() ? "" : ", ") + p;
    s += "<tr>" + Cell(u.unit_serial) + Cell(std::to_string(u.successes), true) + Cell(u.first_started) +
         Cell(u.last_started) + Cell(ports) + "</tr>\n";
  }
  return s + "</table>\n";
}

}  // namespace

std::string ReportHtml(const Figures& f, const std::string& title) {
  std::string s = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  // Nothing is fetched: no script at all, and the styles and charts are in the page.
  s += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n";
  s += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  s += "<title>TVUflash report: " + EscapeXml(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  s += "<h1>TVUflash report</h1>\n<div class=\"sub\">" + EscapeXml(title) + "</div>\n";
  // Without units there is no start time to name, so the line is left out.
  if (f.all.units > 0) s += "<div class=\"sub\">Units started " + EscapeXml(StartedSpan(f)) + "</div>\n";
  auto figure = [](const std::string& value, const std::string& legend, bool bad = false) {
    return std::string(bad ? "<div class=\"figure bad\"><b>" : "<div class=\"figure\"><b>") + EscapeXml(value) +
           "</b><span>" + EscapeXml(legend) + "</span></div>";
  };
  // 0 means that the working time is not known; the box further down and the sentence under the
  // chart are both left out then, instead of showing a rate of zero.
  const double rate = WorkingRate(f);
  s += "<div class=\"figures\">" + figure(std::to_string(f.all.units), "units") +
       figure(std::to_string(f.all.successes), "successes") + figure(Percent(f.all.yield()), "yield") +
       figure(std::to_string(f.all.verified), "verified") +
       figure(std::to_string(f.failed_unit_count), "failed", f.failed_unit_count > 0) +
       figure(Fixed(f.median_seconds, 1) + " s", "median per unit") +
       figure(Fixed(f.slowest_seconds, 1) + " s", "slowest unit") +
       (rate > 0 ? figure(Fixed(rate, 1) + "/h", "units per hour while working") : std::string()) + "</div>\n";
  for (const FlaggedPort& p : f.flagged) s += "<div class=\"warn\">" + EscapeXml(p.warning + " (" + p.why + ")") + "</div>\n";

  std::vector<Bar> hours;
  for (const HourBucket& h : f.per_hour) {
    // The bar's height is the hourly rate, while the text also gives the units actually counted,
    // so a short step with few units can be told from a busy hour.
    hours.push_back({h.label, h.per_hour, Fixed(h.per_hour, 0) + " units/h (" + std::to_string(h.units) + " units)",
                     "#1565c0", ""});
  }
  // The division is a whole-number one, so a step above 60 minutes has to be a multiple of 60 to
  // be named rightly: 120 gives "2 hours".
  const std::string step = f.bucket_minutes < 60 ? std::to_string(f.bucket_minutes) + " minutes"
                           : f.bucket_minutes == 60 ? std::string("hour")
                                                    : std::to_string(f.bucket_minutes / 60) + " hours";
  s += ColumnChart(hours, "Units per hour (each bar: " + step + ")", "units per hour") + "\n";
  // The bars and the station's own figure measure different things; the page says which is which.
  const std::string bar = f.bucket_minutes < 60 ? std::to_string(f.bucket_minutes) + "-minute step of the clock"
                          : f.bucket_minutes == 60 ? std::string("clock hour")
                                                   : std::to_string(f.bucket_minutes / 60) + "-hour step of the clock";
  // The example in the text is worked out from the step: with 15 minutes, 4 * 60.0 / 15 makes 4
  // units in one bar 16 per hour. The step must not be zero. The paragraph stays open here, for
  // the sentence that may follow.
  s += "<p class=\"note\">Each bar counts the units started in one " + bar +
       (f.bucket_minutes == 60 ? std::string() : ", scaled to an hour") +
       ", however fast they went: 4 units in one bar are " + Fixed(4 * 60.0 / f.bucket_minutes, 0) + " per hour.";
  if (rate > 0) {
    s += " <b>Units per hour while working: " + Fixed(rate, 1) + "</b>, the " + std::to_string(f.all.units) +
         (f.all.units == 1 ? " unit" : " units") + " over the " + DurationText(f.working_seconds) +
         " in which at least one unit was being flashed. The station's own figure counts its units per hour from"
         " its start to now: over one batch the two are the same.";
  }
  // Closes the note whether or not the rate was added, then opens the two-column grid: yield by
  // port goes in the first cell, results by kind in the second.
  s += "</p>\n<div class=\"columns\">\n<div>\n";

  std::vector<Bar> ports;
  for (const auto& [name, t] : f.by_port) {
    const bool flag = Flagged(f, name);
    // The failed share of each row is red: a port where every unit failed is a red bar.
    ports.push_back({name + (flag ? " (check cable)" : ""), t.yield(), Percent(t.yield()) + " of " + std::to_string(t.units),
                     flag ? "#ef6c00" : "#2e7d32", t.units > 0 ? kFailedColor : ""});
  }
  // The yield is a percentage, so a full row is 100 and ports can be compared by length.
  s += RowChart(ports, 100, "Yield by port (red: failed)") + "\n</div>\n<div>\n";

  std::vector<Bar> results;
  // The largest count becomes the length of a full row. With no results it stays 0, which RowChart
  // replaces with 1 before dividing.
  std::int64_t most = 0;
  for (const auto& [word, n] : f.results) most = std::max(most, n);
  for (const auto& [word, n] : f.results) {
    results.push_back({word, static_cast<double>(n), std::to_string(n), ResultColor(word), ""});
  }
  s += RowChart(results, static_cast<double>(most), "Results by kind") + "\n</div>\n</div>\n";

  const std::string head = "<tr><th>%s</th><th class=\"n\">units</th><th class=\"n\">ok</th><th class=\"n\">verified</th>"
                           "<th class=\"n\">yield</th><th class=\"n\">resends/unit</th></tr>\n";
  // The heading text is no printf format: the first "%s" is replaced as plain text, in a fresh
  // copy for each table. The marker has to stay in `head`, since replace throws when find does not
  // succeed.
  auto heading = [&](const char* what) {
    std::string h = head;
    h.replace(h.find("%s"), 2, what);
    return h;
  };
  s += "<div class=\"columns\">\n<div>\n";
  s += "<h2>By port</h2>\n<table>\n" + heading("port") + TallyRows(f.by_port, &f.flagged) + "</table>\n";
  s += "<h2>By day</h2>\n<table>\n" + heading("day") + TallyRows(f.by_day, nullptr) + "</table>\n</div>\n<div>\n";
  s += "<h2>By input</h2>\n<table>\n<tr><th>input</th><th>SHA-256</th><th class=\"n\">units</th><th class=\"n\">ok</th>"
       "<th class=\"n\">yield</th></tr>\n";
  for (const InputTally& in : f.by_input) {
    std::string names;
    for (const std::string& n : in.names) names += (names.empty() ? "" : ", ") + n;
    // An input without a file name or without a digest still gets its row, with a word in brackets
    // instead. Only the first 16 characters of the digest are shown; the JSON report has all of
    // it.
    s += "<tr>" + Cell(names.empty() ? "(no file)" : names) + "<td><code>" +
         EscapeXml(in.sha256.empty() ? "(none)" : in.sha256.substr(0, 16) + "...") + "</code></td>" +
         Cell(std::to_string(in.tally.units), true) + Cell(std::to_string(in.tally.successes), true) +
         Cell(Percent(in.tally.yield()), true) + "</tr>\n";
  }
  s += "</table>\n";
  if (!f.failures.empty()) {
    s += "<h2>Failures by result</h2>\n<table>\n<tr><th>result</th><th class=\"n\">units</th></tr>\n";
    for (const auto& [word, n] : f.failures) s += "<tr>" + Cell(word) + Cell(std::to_string(n), true) + "</tr>\n";
    s += "</table>\n";
  }
  // This paragraph also closes the second column and the grid, so whatever belongs in that column
  // has to be appended before it.
  s += "<p class=\"sub\">Time per unit: median " + Fixed(f.median_seconds, 1) + " s, slowest " +
       Fixed(f.slowest_seconds, 1) + " s (" + EscapeXml(f.slowest_unit) + ").</p>\n</div>\n</div>\n";
  // Appended after the grid is closed, so these wide tables use the full width of the page.
  if (f.failed_unit_count > 0) s += FailedUnits(f);
  if (!f.reflashed.empty()) s += ReflashedUnits(f);
  if (f.bad_line_count > 0) {
    s += "<h2>Lines that are not records: " + std::to_string(f.bad_line_count) + "</h2>\n<table>\n";
    // Lists the lines that `bad_lines` holds, which can be fewer than the count in the heading.
    for (const BadLine& b : f.bad_lines) {
      s += "<tr>" + Cell(b.file + ":" + std::to_string(b.line)) + Cell(b.why) + "</tr>\n";
    }
    s += "</table>\n";
  }
  return s + "</body>\n</html>\n";
}

}  // namespace tvu::report
