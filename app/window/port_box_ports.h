#pragma once
// The port box offers COM1 to COM9 as it always has, then every higher COM port the system lists
// (a USB adapter is often COM10 or above), in counting order.
#include <string>
#include <vector>

#include "ui/controls.h"

namespace tvu {

// `present`: the system's port names ("COM3", "COM12"); names that are not COMn are left out, and
// so are numbers a port box cannot name (above 127).
void AddSystemPorts(TComboBox& box, const std::vector<std::string>& present);

}  // namespace tvu
