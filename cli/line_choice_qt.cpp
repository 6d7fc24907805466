/*
 * Picks the serial line for a run and builds the Qt driver for it. ChooseLine may first start a
 * virtual unit, whose pseudo-terminal path then goes through the same parsing as a typed port;
 * MakeLineDriver reads the parsed result, so it comes after a successful ChooseLine.
 */
#include <exception>
#include <iostream>

#include "cli/line_choice.h"
#include "serial/qt/qt_comm_driver.h"
#include "sim/pty_unit.h"

namespace tvu {

bool CanSimulate() { return true; }

bool ChooseLine(const std::string& port_text, bool simulate, bool jumpers_fitted, bool pacing, LineChoice& line,
                double block_write_ms) {
  std::string text = port_text;
  if (simulate) {
    sim::UnitOptions options;
    options.jumpers_fitted = jumpers_fitted;
    options.pacing = pacing;
    options.block_write_ms = block_write_ms;
    std::shared_ptr<sim::PtyUnit> unit;
    try {
      unit = std::make_shared<sim::PtyUnit>(options);
    } catch (const std::exception& e) {
      // No pseudo-terminal to be had (all taken, or no descriptor left): nothing has started.
      std::cerr << "error: the virtual unit could not be started: " << e.what() << std::endl;
      return false;
    }
    text = unit->SlavePath();
    // The line shares ownership, so the unit outlives this block.
    line.unit = unit;
    std::cout << (jumpers_fitted ? "Virtual unit (jumpers fitted) on " : "Virtual unit on ") << text << std::endl;
  }
  line.port = ParsePortArgument(text);
  if (!line.port.error.empty()) {
    std::cerr << "error: " << line.port.error << std::endl;
    return false;
  }
  return true;
}

std::unique_ptr<CommDriver> MakeLineDriver(const LineChoice& line) {
  auto driver = std::make_unique<QtCommDriver>();
  // Without a device path the driver keeps its own port map.
  if (!line.port.device.empty()) driver->SetPortOverride(line.port.number, line.port.device);
  return driver;
}

void PowerCycleVirtualUnit(LineChoice& line) {
  // The cast relies on ChooseLine having stored a PtyUnit here; with no unit, nothing happens.
  if (line.unit) std::static_pointer_cast<sim::PtyUnit>(line.unit)->PowerCycle();
}

}  // namespace tvu
