/*
 * Writes the figures as plain text for a terminal, and defines the small formatting functions that
 * the page and the JSON share with it. PrintText goes from the totals to the tables by port, input
 * and day, then to the warnings and the shortened lists of units and bad lines. Shown is applied
 * to a text before its width is measured, because escaping makes it longer and the columns would
 * otherwise shift. The shared functions return raw text, and whoever prints it escapes it for its
 * own medium.
 */
#include <algorithm>
#include <cstdio>
#include <iomanip>

#include "cli/report/report_output.h"

namespace tvu::report {
namespace {

// A record's text as the terminal is to show it: control characters (ESC, BEL, CR, a line end,
// and the C1 controls a terminal may also take as commands) written as \xHH, so that a record
// can neither send commands to the terminal nor forge a line of the report.
std::string Shown(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Without the unsigned type, bytes of UTF-8 letters would be negative where char is signed,
    // and the test below would take them for control characters.
    const auto c = static_cast<unsigned char>(text[i]);
    char hex[8];
    if (c < 0x20 || c == 0x7F) {
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned char>(text[++i]));
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// A terminal's screenful of each list; the JSON and the page hold more.
constexpr std::size_t kUnitsListedInText = 20;

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Each column after the first is a blank and the figure right-aligned, so that a figure wider
// than its column (a unit's billion resends) still stands apart from the one before it.
void TallyTable(std::ostream& out, const char* heading, const std::map<std::string, Tally, NaturalOrder>& rows) {
  // Starts from the heading so that it fits even above shorter names, and measures names as they
  // will be printed: one ESC byte takes four characters, \x1b.
  std::size_t width = std::string(heading).size();
  for (const auto& [name, t] : rows) width = std::max(width, Shown(name).size());
  // `w` counts the blank too, hence setw(w - 1). The stream forgets a width after one output, so
  // it is set for each value, while left and right stay in force until changed. Returning the
  // stream lets the last column add the line end.
  const auto column = [&out](int w, const auto& value) -> std::ostream& { return out << ' ' << std::setw(w - 1) << value; };
  out << std::left << std::setw(static_cast<int>(width)) << heading << std::right;
  column(7, "units");
  column(7, "ok");
  column(9, "yield");
  column(11, "resends/u") << "\n";
  for (const auto& [name, t] : rows) {
    out << std::left << std::setw(static_cast<int>(width)) << Shown(name) << std::right;
    column(7, t.units);
    column(7, t.successes);
    column(9, Percent(t.yield()));
    column(11, Fixed(t.units > 0 ? static_cast<double>(t.resends) / t.units : 0, 1)) << "\n";
  }
}

}  // namespace

std::string Percent(double value) { return Fixed(value, 1) + " %"; }

// Both numbers are turned into double, so the rate keeps its fraction: 30 units in 5400 s are 30 *
// 3600 / 5400 = 20 per hour. Callers take 0 as a sign to leave the rate out.
double WorkingRate(const Figures& f) {
  return f.working_seconds > 0 ? static_cast<double>(f.all.units) * 3600 / static_cast<double>(f.working_seconds) : 0;
}

std::string DurationText(std::int64_t seconds) {
  // From an hour upwards the seconds are dropped, not rounded: 6720 s are 1 h, and 6720 / 60 = 112
  // minutes leave 52 after % 60, so "1 h 52 min".
  if (seconds >= 3600) return std::to_string(seconds / 3600) + " h " + std::to_string(seconds / 60 % 60) + " min";
  if (seconds >= 60) return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
  return std::to_string(seconds) + " s";
}

// Compares the times as text. The result is not escaped: ReportHtml puts it through EscapeXml.
std::string StartedSpan(const Figures& f) {
  if (f.first_started == f.last_started) return "at " + f.first_started;
  return "from " + f.first_started + " to " + f.last_started;
}

// Sections with nothing to say are left out, but the headings of the port, input and day tables
// are printed even when there are no units.
void PrintText(std::ostream& out, const Figures& f) {
  out << "Units: " << f.all.units << ", successes: " << f.all.successes << " (" << Percent(f.all.yield())
      << "), verified: " << f.all.verified << "\n";
  if (f.all.units > 0) {
    // Builds the span here instead of calling StartedSpan, since this line begins with a capital
    // and each time goes through Shown on its own.
    out << (f.first_started == f.last_started ? "At " + Shown(f.first_started)
                                              : "From " + Shown(f.first_started) + " to " + Shown(f.last_started))
        << "\n";
  }
  if (!f.failures.empty()) {
    out << "Failures:";
    for (const auto& [result, n] : f.failures) out << " " << Shown(result) << " " << n;
    out << "\n";
  }
  if (f.all.units > 0) {
    out << "Time per unit: median " << Fixed(f.median_seconds, 1) << " s, slowest " << Fixed(f.slowest_seconds, 1)
        << " s (" << Shown(f.slowest_unit) << ")\n";
  }
  if (WorkingRate(f) > 0) {
    out << "Units per hour while working: " << Fixed(WorkingRate(f), 1) << " (" << f.all.units
        << (f.all.units == 1 ? " unit in " : " units in ") << DurationText(f.working_seconds)
        << " with at least one unit being flashed)\n";
  }
  out << "\n";
  TallyTable(out, "port", f.by_port);
  out << "\n";
  out << "input" << "\n";
  for (const InputTally& in : f.by_input) {
    std::string names;
    for (const std::string& n : in.names) names += (names.empty() ? "" : ", ") + Shown(n);
    // The digest is cut to 12 characters before it is escaped, so the cut cannot fall inside an
    // escape.
    out << "  " << (in.sha256.empty() ? std::string("(no digest)") : Shown(in.sha256.substr(0, 12))) << "  "
        << (names.empty() ? std::string("(no file)") : names) << ": " << in.tally.units
        << (in.tally.units == 1 ? " unit, " : " units, ")
        << in.tally.successes << " ok, yield " << Percent(in.tally.yield()) << "\n";
  }
  out << "\n";
  TallyTable(out, "day", f.by_day);
  for (const FlaggedPort& p : f.flagged) out << "\n" << Shown(p.warning) << " (" << p.why << ")";
  // Each warning begins with a line end and leaves its own line open; this ends the last one.
  if (!f.flagged.empty()) out << "\n";
  if (f.failed_unit_count > 0) {
    const std::size_t shown = std::min<std::size_t>(kUnitsListedInText, f.failed_units.size());
    out << "\nFailed units: " << f.failed_unit_count
        << (static_cast<std::int64_t>(shown) < f.failed_unit_count ? " (the first " + std::to_string(shown) + ")" : "")
        << "\n";
    // Only the units about to be printed count, so a long port name further down does not widen
    // the column.
    std::size_t width = 0;
    for (std::size_t i = 0; i < shown; ++i) width = std::max(width, Shown(f.failed_units[i].port).size());
    for (std::size_t i = 0; i < shown; ++i) {
      const FailedUnit& u = f.failed_units[i];
      out << "  " << std::left << std::setw(static_cast<int>(width)) << Shown(u.port) << std::right << "  " << Shown(u.started)
          << (u.unit_serial.empty() ? "" : "  S/N " + Shown(u.unit_serial)) << "  " << Shown(u.result)
          << (u.message.empty() ? "" : ": " + Shown(u.message)) << "\n";
    }
    // The rest is counted from the full number, not from the list: with 1000 failures, 500 of them
    // held and 20 shown, it says 980 more and that the other forms list 500.
    if (static_cast<std::int64_t>(shown) < f.failed_unit_count) {
      out << "  ... and " << f.failed_unit_count - static_cast<std::int64_t>(shown) << " more (--json and --html list "
          << f.failed_units.size() << ")\n";
    }
  }
  if (!f.reflashed.empty()) {
    const std::size_t shown = std::min(kUnitsListedInText, f.reflashed.size());
    out << "\nUnits flashed more than once: " << f.reflashed.size() << "\n";
    for (std::size_t i = 0; i < shown; ++i) {
      const ReflashedUnit& u = f.reflashed[i];
      std::string ports;
      for (const std::string& p : u.ports) ports += (ports.empty() ? "" : ", ") + Shown(p);
      out << "  S/N " << Shown(u.unit_serial) << ": " << u.successes << " successful runs, first "
          << Shown(u.first_started) << ", last " << Shown(u.last_started) << ", on " << ports << "\n";
    }
    // Here the list's own size is the total, so the subtraction needs no separate count; the
    // unsigned values cannot wrap because `shown` is smaller.
    if (shown < f.reflashed.size()) out << "  ... and " << f.reflashed.size() - shown << " more (--json lists all)\n";
  }
  if (f.bad_line_count > 0) {
    out << "\n" << f.bad_line_count << (f.bad_line_count == 1 ? " line is" : " lines are") << " not a record:\n";
    for (const BadLine& b : f.bad_lines) out << "  " << Shown(b.file) << ":" << b.line << ": " << b.why << "\n";
    // The held lines are all printed above, so what is left is the full count less the size of the
    // list.
    if (f.bad_line_count > static_cast<long>(f.bad_lines.size())) {
      out << "  ... and " << f.bad_line_count - static_cast<long>(f.bad_lines.size()) << " more\n";
    }
  }
}

}  // namespace tvu::report
