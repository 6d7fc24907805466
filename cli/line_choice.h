#pragma once
// The line a scripted command talks over: the port given with --port, or a virtual unit that the
// command starts in its own process (--simulate), reached through the port map's COM1.
#include <memory>
#include <string>

#include "cli/port_choice.h"
#include "serial/qt/qt_comm_driver.h"
#include "sim/pty_unit.h"

namespace tvu {

struct LineChoice {
  std::unique_ptr<sim::PtyUnit> unit;  // the virtual unit, when simulating
  PortChoice port;
};

// Starts the virtual unit when asked for and resolves the port; prints the reason and returns
// false for a port text that is no port.
// `block_write_ms` is the virtual unit's flash write time per block.
bool ChooseLine(const std::string& port_text, bool simulate, bool jumpers_fitted, bool pacing, LineChoice& line,
                double block_write_ms = 0);

// Maps the chosen device, if any, onto its COM number of the driver.
void MapLine(const LineChoice& line, QtCommDriver& driver);

// A driver of its own for the chosen line, with the device mapped (a station has one per port).
std::unique_ptr<CommDriver> MakeLineDriver(const LineChoice& line);

// The operator switches the virtual unit off and on (the next unit on a station's port); nothing
// when the line has no virtual unit.
void PowerCycleVirtualUnit(LineChoice& line);

}  // namespace tvu
