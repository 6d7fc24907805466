#include "station/descriptor_budget.h"

namespace tvu {

// Windows sets no per-process limit on open handles that a station could reach.
std::string DescriptorShortage(int) { return {}; }

}  // namespace tvu
