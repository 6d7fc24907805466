#pragma once
// The part of the port map that differs between the platforms (port_map_posix.cpp,
// port_map_win.cpp): which device COMn names when no override is set in this process.
#include "serial/ports/port_map.h"

namespace tvu {

// Fills e.device, e.source and e.origin for COM port e.number = n.
void SystemComPort(int n, PortMapEntry& e);

}  // namespace tvu
