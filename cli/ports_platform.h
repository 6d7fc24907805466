#pragma once
// The platform halves of `tvuflash ports` (ports_platform_posix.cpp, ports_platform_win.cpp).
#include <ostream>
#include <string>

namespace tvu {

// Whether a mapped device is there at all; looked up by name only, never opened.
bool DevicePresent(const std::string& device);

// The line that tells how to change the map, where the map can be changed.
void PrintMapHint(std::ostream& out);

}  // namespace tvu
