#pragma once
// Units counted with their successes, verified units and resends.
#include <cstdint>

namespace tvu::report {

// Counted in 64 bits: records of a year of stations, each with up to 2^31 - 1 resends.
struct Tally {
  std::int64_t units = 0;
  std::int64_t successes = 0;
  std::int64_t verified = 0;
  std::int64_t resends = 0;
  double yield() const { return units > 0 ? 100.0 * successes / units : 0; }
};

}  // namespace tvu::report
