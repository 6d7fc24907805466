#include "win32/station/figures_look.h"

#include <cstdio>

namespace tvu::win32 {
namespace {

std::string Fixed(double v, const char* unit) {
  char text[48];
  std::snprintf(text, sizeof text, "%.1f%s", v, unit);
  return text;
}

}  // namespace

std::vector<FigureCell> FigureCells(const StationNumbers& n) {
  std::vector<FigureCell> cells;
  cells.push_back({"units", std::to_string(n.units)});
  cells.push_back({"per hour", Fixed(n.per_hour, "")});
  cells.push_back({"per hour, last 10", Fixed(n.per_hour_last_ten, "")});
  cells.push_back({"first-pass yield", n.units > 0 ? Fixed(n.first_pass_yield, " %") : "-"});
  std::string flagged;
  for (const std::string& port : n.flagged) flagged += (flagged.empty() ? "" : ", ") + port;
  cells.push_back({"flagged ports", flagged.empty() ? "none" : flagged, !flagged.empty()});
  cells.push_back({"records written", std::to_string(n.records_written)});
  if (n.records_waiting >= 0) {
    cells.push_back({"records waiting", std::to_string(n.records_waiting), n.records_waiting > 0});
  }
  return cells;
}

}  // namespace tvu::win32
