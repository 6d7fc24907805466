#pragma once
// A port that did not open, said in one line for the station's result line, its summary and the
// record's message: the window's own report, then the device, the system's reason and what to do.
#include <string>
#include <vector>

namespace tvu {

// "Port did not open on /dev/ttyUSB0 at 38400 baud. Device /dev/ttyUSB0: permission denied (...).
// Members of the group dialout may use it; ...": `report` followed by each of `lines`.
std::string OpenProblemText(const std::string& report, const std::vector<std::string>& lines);

}  // namespace tvu
