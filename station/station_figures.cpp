/*
 * Keeps a station's counts as units end and works out rates and yield from them on demand. Each
 * run updates its port's tally, the shared list of end times and, unless it follows a failure on
 * that port, the first-pass counts. Runs must be reported in time order, since the rates read end
 * times by position.
 */
#include "station/station_figures.h"

#include <algorithm>
#include <cstdio>

namespace tvu {

bool StationFigures::UnitEnded(const std::string& port, const std::string& result, int resends, int blocks,
                               Clock::time_point at) {
  Port& p = ports_[port];
  const bool ok = result == "success";
  // Read before last_failed is overwritten below. A failure then a success on one port gives 2
  // units, 1 distinct unit and 0 first passes.
  const bool again = p.last_failed;
  ++p.units;
  p.resends += resends;
  if (!ok) ++p.failed;
  p.last_failed = !ok;
  if (!again) {
    ++distinct_units_;
    if (ok) ++first_pass_;
  }
  ends_.push_back(at);
  const bool was = p.cable.flagged();
  p.cable.Add(UnitStruggled(result, resends, blocks));
  // True only when this run turns the flag on, so a port already flagged is not announced again.
  return !was && p.cable.flagged();
}

void StationFigures::Idle(const std::string& port, Clock::duration waited) {
  ports_[port].idle_seconds += std::chrono::duration<double>(waited).count();
}

double StationFigures::PerHour(Clock::time_point now) const {
  const double hours = std::chrono::duration<double>(now - start_).count() / 3600;
  return hours > 0 ? ends_.size() / hours : 0;
}

double StationFigures::PerHourLastTen() const {
  const std::size_t n = ends_.size();
  if (n == 0) return 0;
  // With 12 units, k is 10 and the span runs from ends_[1] to ends_[11]; with 4, it runs from the
  // start.
  const std::size_t k = std::min<std::size_t>(10, n);
  // From the end of the unit before the ten (or the start) to the end of the last.
  const Clock::time_point from = n > k ? ends_[n - k - 1] : start_;
  const double hours = std::chrono::duration<double>(ends_[n - 1] - from).count() / 3600;
  return hours > 0 ? k / hours : 0;
}

double StationFigures::FirstPassYield() const {
  return distinct_units_ > 0 ? 100.0 * first_pass_ / distinct_units_ : 0;
}

bool StationFigures::flagged(const std::string& port) const {
  // Looked up with find, so asking about an unknown port adds no entry.
  const auto it = ports_.find(port);
  return it != ports_.end() && it->second.cable.flagged();
}

std::string StationFigures::Line(Clock::time_point now) const {
  char text[160];
  std::snprintf(text, sizeof text, "%d unit%s, %.1f/h (last %d: %.1f/h), first-pass yield %.1f %%", units(),
                units() == 1 ? "" : "s",
                PerHour(now), std::min(10, units()), PerHourLastTen(), FirstPassYield());
  return text;
}

}  // namespace tvu
