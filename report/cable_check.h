#pragma once
// A port whose units keep needing their blocks sent again, or keep going silent, has a cable or
// an adapter going bad more often than a run of bad units. The station and the report watch each
// port's units in order and flag the port after three such units in a row.
#include <string>

namespace tvu {

inline constexpr int kStrugglingUnitsInARow = 3;

// A unit struggled on its line: it timed out, or at least one block in ten (three at the least)
// had to be sent again.
bool UnitStruggled(const std::string& result, int resends, int blocks);

// The words on the display and in the summary: "check the cable or adapter of COM3".
std::string CableWarning(const std::string& port);

class CableWatch {
 public:
  // The next unit of the port, in order.
  void Add(bool struggled);
  // Three units in a row struggled, now or at some time since the watch began.
  bool flagged() const { return flagged_; }
  // The struggling units in a row up to now.
  int in_a_row() const { return in_a_row_; }

 private:
  int in_a_row_ = 0;
  bool flagged_ = false;
};

}  // namespace tvu
