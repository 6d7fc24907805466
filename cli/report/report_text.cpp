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

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Each column after the first is a blank and the figure right-aligned, so that a figure wider
// than its column (a unit's billion resends) still stands apart from the one before it.
void TallyTable(std::ostream& out, const char* heading, const std::map<std::string, Tally, NaturalOrder>& rows) {
  std::size_t width = std::string(heading).size();
  for (const auto& [name, t] : rows) width = std::max(width, Shown(name).size());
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

void PrintText(std::ostream& out, const Figures& f) {
  out << "Units: " << f.all.units << ", successes: " << f.all.successes << " (" << Percent(f.all.yield())
      << "), verified: " << f.all.verified << "\n";
  if (f.all.units > 0) out << "From " << Shown(f.first_started) << " to " << Shown(f.last_started) << "\n";
  if (!f.failures.empty()) {
    out << "Failures:";
    for (const auto& [result, n] : f.failures) out << " " << Shown(result) << " " << n;
    out << "\n";
  }
  if (f.all.units > 0) {
    out << "Time per unit: median " << Fixed(f.median_seconds, 1) << " s, slowest " << Fixed(f.slowest_seconds, 1)
        << " s (" << Shown(f.slowest_unit) << ")\n";
  }
  out << "\n";
  TallyTable(out, "port", f.by_port);
  out << "\n";
  out << "input" << "\n";
  for (const InputTally& in : f.by_input) {
    std::string names;
    for (const std::string& n : in.names) names += (names.empty() ? "" : ", ") + Shown(n);
    out << "  " << (in.sha256.empty() ? std::string("(no digest)") : Shown(in.sha256.substr(0, 12))) << "  "
        << (names.empty() ? std::string("(no file)") : names) << ": " << in.tally.units
        << (in.tally.units == 1 ? " unit, " : " units, ")
        << in.tally.successes << " ok, yield " << Percent(in.tally.yield()) << "\n";
  }
  out << "\n";
  TallyTable(out, "day", f.by_day);
  for (const FlaggedPort& p : f.flagged) out << "\n" << Shown(p.warning) << " (" << p.why << ")";
  if (!f.flagged.empty()) out << "\n";
  if (f.bad_line_count > 0) {
    out << "\n" << f.bad_line_count << (f.bad_line_count == 1 ? " line is" : " lines are") << " not a record:\n";
    for (const BadLine& b : f.bad_lines) out << "  " << Shown(b.file) << ":" << b.line << ": " << b.why << "\n";
    if (f.bad_line_count > static_cast<long>(f.bad_lines.size())) {
      out << "  ... and " << f.bad_line_count - static_cast<long>(f.bad_lines.size()) << " more\n";
    }
  }
}

}  // namespace tvu::report
