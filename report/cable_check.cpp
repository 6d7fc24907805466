/*
 * Judges one unit by its result and resends, and counts struggling units in a row.
 */
#include "report/cable_check.h"

#include <algorithm>

namespace tvu {

bool UnitStruggled(const std::string& result, int resends, int blocks) {
  if (result == "timeout") return true;
  // 50 blocks allow 4 resends, as max(3, 5) is 5; below 40 blocks the limit stays 3.
  return resends >= std::max(3, blocks / 10);
}

std::string CableWarning(const std::string& port) { return "check the cable or adapter of " + port; }

void CableWatch::Add(bool struggled) {
  in_a_row_ = struggled ? in_a_row_ + 1 : 0;
  if (in_a_row_ >= kStrugglingUnitsInARow) flagged_ = true;
}

}  // namespace tvu
