/*
 * Looks up mapped devices by name and tells how to change the map on POSIX systems.
 */
#include <sys/stat.h>

#include "cli/ports_platform.h"
#include "serial/ports/port_map.h"

namespace tvu {

bool DevicePresent(const std::string& device) {
  if (device.empty()) return false;
  // A bare name such as ttyUSB0 is looked up as /dev/ttyUSB0. stat follows links, so a link whose
  // target is gone counts as not present.
  const std::string path = device.front() == '/' ? device : "/dev/" + device;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

void PrintMapHint(std::ostream& out) {
  const std::string file = PortsFilePath();
  if (file.empty()) {
    out << "Set TVUFLASH_COMn=/dev/... to change it (without a usable home directory no ports file is read).\n";
  } else {
    out << "Set TVUFLASH_COMn=/dev/... or a line COMn=/dev/... in " << file << " to change it.\n";
  }
}

}  // namespace tvu
