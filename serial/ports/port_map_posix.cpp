#include <cstdlib>

#include "serial/ports/port_map_platform.h"

namespace tvu {

// The environment variable TVUFLASH_COMn, then the ports file, then /dev/ttyS(n-1).
void SystemComPort(int n, PortMapEntry& e) {
  const std::string var = "TVUFLASH_COM" + std::to_string(n);
  if (const char* env = std::getenv(var.c_str()); env != nullptr && *env != '\0') {
    e.device = env;
    e.source = PortSource::Environment;
    e.origin = var;
    return;
  }
  const PortsFile file = ReadPortsFile();
  if (const auto it = file.devices.find(n); it != file.devices.end()) {
    e.device = it->second;
    e.source = PortSource::PortsFile;
    e.origin = PortsFilePath();
    return;
  }
  // No number below 1 names a device.
  if (n >= 1) e.device = "/dev/ttyS" + std::to_string(n - 1);
}

}  // namespace tvu
