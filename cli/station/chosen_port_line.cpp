/*
 * Gives the station a port line whose driver, number, device and power cycle all come from one
 * LineChoice.
 */
#include "cli/station/chosen_port_line.h"

#include "serial/ports/port_map.h"

namespace tvu {

std::unique_ptr<CommDriver> ChosenPortLine::MakeDriver() { return MakeLineDriver(choice); }

int ChosenPortLine::ComNumber() const { return choice.port.number; }

std::string ChosenPortLine::Device() const {
  // An explicit device wins over the COM number's mapping.
  return choice.port.device.empty() ? ResolveComPort(choice.port.number).device : choice.port.device;
}

void ChosenPortLine::PowerCycle() { PowerCycleVirtualUnit(choice); }

}  // namespace tvu
