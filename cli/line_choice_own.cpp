// The build without Qt has no virtual unit of its own (its pty host is Qt's): --simulate is
// refused, and a separate tvuflash-sim is reached through --port.
#include <iostream>

#include "cli/line_choice.h"

namespace tvu {

bool CanSimulate() { return false; }

bool ChooseLine(const std::string& port_text, bool simulate, bool, bool, LineChoice& line, double) {
  if (simulate) {
    std::cerr << "error: --simulate is not available in this build (built without Qt); start tvuflash-sim "
                 "and give its port with --port"
              << std::endl;
    return false;
  }
  line.port = ParsePortArgument(port_text);
  if (!line.port.error.empty()) {
    std::cerr << "error: " << line.port.error << std::endl;
    return false;
  }
  return true;
}

// The platform's driver (line_driver_own_win.cpp, line_driver_own_posix.cpp).
std::unique_ptr<CommDriver> MakeOwnLineDriver(int number, const std::string& device);

std::unique_ptr<CommDriver> MakeLineDriver(const LineChoice& line) {
  return MakeOwnLineDriver(line.port.number, line.port.device);
}

// No virtual unit in this build: nothing to switch off and on.
void PowerCycleVirtualUnit(LineChoice&) {}

}  // namespace tvu
