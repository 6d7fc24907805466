/*
 * Settles which port a command talks over and builds the driver for it. ChooseLine fills the
 * LineChoice, and MakeLineDriver then reads it, so the choice must have succeeded first.
 */
#include "cli/line_choice.h"

#include <iostream>

namespace tvu {

bool ChooseLine(const std::string& port_text, bool simulate, bool jumpers_fitted, bool pacing, LineChoice& line,
                double block_write_ms) {
  std::string text = port_text;
  // When simulating, the port text given is ignored: the path of the new virtual unit takes its
  // place and is parsed like any other.
  if (simulate) {
    sim::UnitOptions options;
    options.jumpers_fitted = jumpers_fitted;
    options.pacing = pacing;
    options.block_write_ms = block_write_ms;
    line.unit = std::make_unique<sim::PtyUnit>(options);
    text = line.unit->SlavePath();
    std::cout << (jumpers_fitted ? "Virtual unit (jumpers fitted) on " : "Virtual unit on ") << text << std::endl;
  }
  line.port = ParsePortArgument(text);
  if (!line.port.error.empty()) {
    std::cerr << "error: " << line.port.error << std::endl;
    return false;
  }
  return true;
}

void MapLine(const LineChoice& line, QtCommDriver& driver) {
  // With no device path the COM number stands by itself and needs no mapping.
  if (!line.port.device.empty()) driver.SetPortOverride(line.port.number, line.port.device);
}

std::unique_ptr<CommDriver> MakeLineDriver(const LineChoice& line) {
  auto driver = std::make_unique<QtCommDriver>();
  MapLine(line, *driver);
  return driver;
}

void PowerCycleVirtualUnit(LineChoice& line) {
  if (line.unit) line.unit->PowerCycle();
}

}  // namespace tvu
