#include "app/drives.h"

#include <cctype>

namespace tvu::platform {

bool HasDrives() { return true; }

std::string DriveOf(const std::filesystem::path& directory) { return directory.root_name().string(); }

std::string DriveDirectory(char drive) {
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  if (letter < 'A' || letter > 'Z') return {};
  // "D:" is the drive's own current directory, as the drive selector used it.
  return std::string(1, letter) + ":";
}

}  // namespace tvu::platform
