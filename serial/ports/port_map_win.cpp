#include "serial/ports/port_map_platform.h"

namespace tvu {

// COMn is the system's COMn.
void SystemComPort(int n, PortMapEntry& e) {
  if (n >= 1) e.device = "COM" + std::to_string(n);
}

}  // namespace tvu
