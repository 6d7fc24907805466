#pragma once
// A station's live figures: units per hour (over the last ten units and since the start), the
// first-pass yield, and per port its units, failures, resends per unit and idle time; a port
// whose units keep struggling is flagged for its cable or adapter.
//
// The station cannot tell one unit from another: a run that follows a failed run on the same
// port is taken as that unit tried again. The first-pass yield is the share of units that
// passed on their first run.
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "report/cable_check.h"

namespace tvu {

class StationFigures {
 public:
  using Clock = std::chrono::steady_clock;

  struct Port {
    int units = 0;
    int failed = 0;
    int resends = 0;
    double idle_seconds = 0;   // waiting for a unit to be connected or switched on
    bool last_failed = false;
    CableWatch cable;
    double resends_per_unit() const { return units > 0 ? static_cast<double>(resends) / units : 0; }
  };

  explicit StationFigures(Clock::time_point start) : start_(start) {}

  // A unit ended on the port. True when this unit makes the port flagged (the first time).
  bool UnitEnded(const std::string& port, const std::string& result, int resends, int blocks, Clock::time_point at);
  // The port waited this long for a unit.
  void Idle(const std::string& port, Clock::duration waited);

  int units() const { return static_cast<int>(ends_.size()); }
  // Units per hour since the station started, and over the last ten units.
  double PerHour(Clock::time_point now) const;
  double PerHourLastTen() const;
  // Units that passed on their first run, of the units (percent; 0 before the first).
  double FirstPassYield() const;
  bool flagged(const std::string& port) const;
  const std::map<std::string, Port>& ports() const { return ports_; }

  // "12 units, 41.3/h (last 10: 45.0/h), first-pass yield 91.7 %"
  std::string Line(Clock::time_point now) const;

 private:
  Clock::time_point start_;
  std::vector<Clock::time_point> ends_;
  std::map<std::string, Port> ports_;
  int distinct_units_ = 0;  // runs that were no unit tried again
  int first_pass_ = 0;
};

}  // namespace tvu
