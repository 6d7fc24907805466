#pragma once
// tvuflash ports: the serial devices the system reports and the COM1..COM9 map. Opens no port.
#include <ostream>

namespace tvu {

int RunPortsCommand(std::ostream& out);

}  // namespace tvu
