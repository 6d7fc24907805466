/*
 * Answers for systems without drive letters: empty names, and a closing step that does nothing.
 */
#include "app/drives.h"

namespace tvu::platform {

bool HasDrives() { return false; }

std::string DriveOf(const std::filesystem::path&) { return {}; }

std::string DriveDirectory(char) { return {}; }

void LeaveDataFilesDrive(const std::string&) {}

}  // namespace tvu::platform
