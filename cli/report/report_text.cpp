#include <algorithm>
#include <cstdio>
#include <iomanip>

#include "cli/report/report_output.h"

namespace tvu::report {
namespace {

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

void TallyTable(std::ostream& out, const char* heading, const std::map<std::string, Tally, NaturalOrder>& rows) {
  std::size_t width = std::string(heading).size();
  for (const auto& [name, t] : rows) width = std::max(width, name.size());
  out << std::left << std::setw(static_cast<int>(width)) << heading << std::right << std::setw(7) << "units"
      << std::setw(7) << "ok" << std::setw(9) << "yield" << std::setw(11) << "resends/u" << "\n";
  for (const auto& [name, t] : rows) {
    out << std::left << std::setw(static_cast<int>(width)) << name << std::right << std::setw(7) << t.units
        << std::setw(7) << t.successes << std::setw(9) << Percent(t.yield()) << std::setw(11)
        << Fixed(t.units > 0 ? static_cast<double>(t.resends) / t.units : 0, 1) << "\n";
  }
}

}  // namespace

std::string Percent(double value) { return Fixed(value, 1) + " %"; }

void PrintText(std::ostream& out, const Figures& f) {
  out << "Units: " << f.all.units << ", successes: " << f.all.successes << " (" << Percent(f.all.yield())
      << "), verified: " << f.all.verified << "\n";
  if (f.all.units > 0) out << "From " << f.first_started << " to " << f.last_started << "\n";
  if (!f.failures.empty()) {
    out << "Failures:";
    for (const auto& [result, n] : f.failures) out << " " << result << " " << n;
    out << "\n";
  }
  if (f.all.units > 0) {
    out << "Time per unit: median " << Fixed(f.median_seconds, 1) << " s, slowest " << Fixed(f.slowest_seconds, 1)
        << " s (" << f.slowest_unit << ")\n";
  }
  out << "\n";
  TallyTable(out, "port", f.by_port);
  out << "\n";
  out << "input" << "\n";
  for (const InputTally& in : f.by_input) {
    std::string names;
    for (const std::string& n : in.names) names += (names.empty() ? "" : ", ") + n;
    out << "  " << (in.sha256.empty() ? std::string("(no digest)") : in.sha256.substr(0, 12)) << "  "
        << (names.empty() ? std::string("(no file)") : names) << ": " << in.tally.units << " units, "
        << in.tally.successes << " ok, yield " << Percent(in.tally.yield()) << "\n";
  }
  out << "\n";
  TallyTable(out, "day", f.by_day);
  for (const FlaggedPort& p : f.flagged) out << "\n" << p.warning << " (" << p.why << ")";
  if (!f.flagged.empty()) out << "\n";
  if (f.bad_line_count > 0) {
    out << "\n" << f.bad_line_count << (f.bad_line_count == 1 ? " line is" : " lines are") << " not a record:\n";
    for (const BadLine& b : f.bad_lines) out << "  " << b.file << ":" << b.line << ": " << b.why << "\n";
    if (f.bad_line_count > static_cast<long>(f.bad_lines.size())) {
      out << "  ... and " << f.bad_line_count - static_cast<long>(f.bad_lines.size()) << " more\n";
    }
  }
}

}  // namespace tvu::report
