#pragma once
// Whether the process may open as many files as a station's ports need: each port holds its
// device, the device's lock file and the block file open for the whole run (and the capture log,
// and for a virtual unit both ends of its pseudo-terminal). Checked before any port is made, so
// that a station too big for the limit is refused at once instead of failing unit after unit.
#include <string>

namespace tvu {

// The descriptors one port keeps open.
int DescriptorsPerPort(bool capture, bool virtual_unit);

// Empty when `needed` more descriptors can be opened; else why not, ready to follow "error: ".
// (descriptor_budget_posix.cpp; on Windows there is no such limit.)
std::string DescriptorShortage(int needed);

}  // namespace tvu
