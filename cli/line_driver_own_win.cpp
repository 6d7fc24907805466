#include <memory>
#include <string>

#include "cli/line_choice.h"
#include "serial/win/win_comm_driver.h"

namespace tvu {

std::unique_ptr<CommDriver> MakeOwnLineDriver(const LineChoice& line) {
  auto driver = std::make_unique<WinCommDriver>();
  if (!line.port.device.empty()) driver->SetPortOverride(line.port.number, line.port.device);
  return driver;
}

// The timer lives in the driver's own settings (Device Manager), out of a program's reach.
int RefusedAdapterLatencyMs(const LineChoice&, CommDriver&, std::string&) { return 0; }

}  // namespace tvu
