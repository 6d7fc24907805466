#include <sys/stat.h>

#include "cli/ports_platform.h"
#include "serial/qt/port_map.h"

namespace tvu {

bool DevicePresent(const std::string& device) {
  if (device.empty()) return false;
  const std::string path = device.front() == '/' ? device : "/dev/" + device;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

void PrintMapHint(std::ostream& out) {
  out << "Set TVUFLASH_COMn=/dev/... or a line COMn=/dev/... in " << PortsFilePath() << " to change it.\n";
}

}  // namespace tvu
