#include <windows.h>

#include "cli/ports_platform.h"

namespace tvu {

// COMn is the system's COMn; it is there when the system has a device of that name, which is
// looked up without opening it.
bool DevicePresent(const std::string& device) {
  if (device.empty()) return false;
  char target[1024];
  return ::QueryDosDeviceA(device.c_str(), target, sizeof target) != 0;
}

// The map is the system's own.
void PrintMapHint(std::ostream&) {}

}  // namespace tvu
