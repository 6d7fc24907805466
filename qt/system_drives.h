#pragma once
// The drives the system has, for the file chooser's drive selector ("C:", "D:", ...): on
// Windows the system's drives (system_drives_win.cpp), elsewhere none (system_drives_posix.cpp).
#include <string>
#include <vector>

namespace tvu::gui {

std::vector<std::string> SystemDrives();

}  // namespace tvu::gui
