/*
 * Prints one row per label in the caller's order, then the station's summary line.
 */
#include "cli/station/figures_table.h"

#include <algorithm>
#include <cstdio>

#include "report/cable_check.h"

namespace tvu {

void PrintStationFigures(std::ostream& out, const StationFigures& figures, const std::vector<std::string>& ports,
                         StationFigures::Clock::time_point now) {
  // Starts at 4, the length of the heading "port"; a longest label of "ttyUSB0" widens the column
  // to 7.
  std::size_t w = 4;
  for (const std::string& p : ports) w = std::max(w, p.size());
  char line[256];
  std::snprintf(line, sizeof line, "%-*s %12s %8s", static_cast<int>(w), "port", "resends/unit", "idle s");
  out << line << "\n";
  for (const std::string& label : ports) {
    const auto it = figures.ports().find(label);
    // A label without figures still gets its row, from a default Port.
    const StationFigures::Port p = it != figures.ports().end() ? it->second : StationFigures::Port{};
    std::snprintf(line, sizeof line, "%-*s %12.1f %8.1f", static_cast<int>(w), label.c_str(), p.resends_per_unit(),
                  p.idle_seconds);
    // The warning is added outside the fixed buffer, so its length is not bound by it.
    out << line << (p.cable.flagged() ? "  " + CableWarning(label) : std::string()) << "\n";
  }
  out << "station: " << figures.Line(now) << std::endl;
}

}  // namespace tvu
