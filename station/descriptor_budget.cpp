/*
 * Adds up one port's descriptors: 3 at least, 6 with both options.
 */
#include "station/descriptor_budget.h"

namespace tvu {

int DescriptorsPerPort(bool capture, bool virtual_unit) {
  return 3 + (capture ? 1 : 0) + (virtual_unit ? 2 : 0);
}

}  // namespace tvu
