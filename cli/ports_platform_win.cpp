#include "cli/ports_platform.h"

namespace tvu {

// COMn is the system's COMn: there is nothing to look up without opening it.
bool DevicePresent(const std::string& device) {
  (void)device;
  return true;
}

// The map is the system's own.
void PrintMapHint(std::ostream&) {}

}  // namespace tvu
