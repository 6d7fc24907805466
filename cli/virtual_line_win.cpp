// Windows has no pseudo-terminals: --simulate is refused, and a tvuflash-sim on a Linux machine
// (or a real unit) is reached through a COM port.
#include "cli/virtual_line.h"

namespace tvu {

bool CanStartVirtualUnit() { return false; }

std::shared_ptr<void> StartVirtualUnit(const VirtualLineOptions&, std::string&, std::string& error) {
  error = "--simulate is not available on Windows (it needs a pseudo-terminal); start tvuflash-sim on a Linux "
          "machine, or use a unit, and give its port with --port";
  return nullptr;
}

bool RequestVirtualLowLatency(const std::shared_ptr<void>&) { return false; }
double VirtualAdapterLatencyMs(const std::shared_ptr<void>&) { return 0; }

void PowerCycleUnit(const std::shared_ptr<void>&) {}

int RunUnitFlashedWith(const std::shared_ptr<void>&, const std::vector<std::uint8_t>&) { return 0; }

}  // namespace tvu
