// The serial devices of a Linux system without Qt's port list: the kernel's tty devices that
// belong to a piece of hardware (/sys/class/tty/NAME/device), looked up by name only.
#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <string>
#include <vector>

#include "cli/serial_devices.h"

namespace tvu {

void ListSerialDevices(std::ostream& out) {
  out << "Serial devices on this system:\n";
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/sys/class/tty", ec)) {
    const std::string name = entry.path().filename().string();
    if (fs::exists(entry.path() / "device", ec) && fs::exists("/dev/" + name, ec)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  if (names.empty()) {
    out << "  (none)\n";
    return;
  }
  for (const std::string& name : names) out << "  " << std::left << std::setw(16) << ("/dev/" + name) << ' ' << name << '\n';
}

}  // namespace tvu
