#include "win32/station/com_port_line.h"

#include <cctype>

#include "serial/win/win_comm_driver.h"

namespace tvu::win32 {

std::unique_ptr<CommDriver> ComPortLine::MakeDriver() {
  auto driver = std::make_unique<WinCommDriver>();
  driver->SetPortOverride(ComNumber(), Device());
  return driver;
}

int ComNumberOf(const std::string& name) {
  if (name.size() < 4 || name.size() > 6) return 0;
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return 0;
  }
  int n = 0;
  for (std::size_t i = 3; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n >= 1 && n <= 256 ? n : 0;
}

}  // namespace tvu::win32
