/*
 * Gives an empty list, so callers see no drives.
 */
#include "qt/system_drives.h"

namespace tvu::gui {

std::vector<std::string> SystemDrives() { return {}; }

}  // namespace tvu::gui
