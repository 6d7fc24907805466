#include "app/drives.h"

namespace tvu::platform {

bool HasDrives() { return false; }

std::string DriveOf(const std::filesystem::path&) { return {}; }

std::string DriveDirectory(char) { return {}; }

}  // namespace tvu::platform
