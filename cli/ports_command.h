#pragma once
// tvuflash ports: the serial devices the system reports and the COM1..COM9 map. Opens no port.
#include <ostream>
#include <string>

namespace tvu {

int RunPortsCommand(std::ostream& out);
// The same with the system's /sys, /dev, /proc and /run read under `root` (tests: a fake tree).
int RunPortsCommandAt(std::ostream& out, const std::string& root);
// The same, then the data and settings directories the program at `program_path` uses.
int RunPortsCommand(std::ostream& out, const std::string& program_path);

}  // namespace tvu
