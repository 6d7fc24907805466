#include <exception>

#include "cli/virtual_line.h"
#include "sim/unit_thread.h"

namespace tvu {

bool CanStartVirtualUnit() { return true; }

std::shared_ptr<void> StartVirtualUnit(const VirtualLineOptions& options, std::string& device, std::string& error) {
  sim::UnitOptions unit_options;
  unit_options.jumpers_fitted = options.jumpers_fitted;
  unit_options.pacing = options.pacing;
  unit_options.block_write_ms = options.block_write_ms;
  unit_options.adapter_latency_ms = options.adapter_latency_ms;
  try {
    auto unit = std::make_shared<sim::UnitThread>(unit_options);
    device = unit->SlavePath();
    return unit;
  } catch (const std::exception& e) {
    // No pseudo-terminal to be had (all taken, or no descriptor left): nothing has started.
    error = std::string("the virtual unit could not be started: ") + e.what();
    return nullptr;
  }
}

void PowerCycleUnit(const std::shared_ptr<void>& unit) {
  if (unit) std::static_pointer_cast<sim::UnitThread>(unit)->PowerCycle();
}

}  // namespace tvu
