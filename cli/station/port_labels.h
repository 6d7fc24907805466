#pragma once
// The name a station gives each port: on its display, in its summary and as the name of the
// port's data directory. "COM3" stays "COM3", a device path gives its file name ("/dev/ttyUSB0"
// -> "ttyUSB0"), and two ports whose names would be the same are told apart ("unit", "unit-2").
#include <string>
#include <vector>

namespace tvu {

// Labels for the --port texts, in their order. A text that is no port, or a port given twice,
// makes `error` say so and returns an empty list.
// The system's /sys and /dev are read under `root` ("/"; tests: a fake tree).
std::vector<std::string> PortLabels(const std::vector<std::string>& ports, std::string& error,
                                    const std::string& root = "/");

// Labels of N virtual units: sim1 .. simN.
std::vector<std::string> VirtualUnitLabels(int n);

}  // namespace tvu
