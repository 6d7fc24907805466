#include "app/drives.h"

#include "base/utf8_path.h"

#include <cctype>
#include <system_error>

namespace tvu::platform {

bool HasDrives() { return true; }

std::string DriveOf(const std::filesystem::path& directory) { return Utf8String(directory.root_name()); }

std::string DriveDirectory(char drive) {
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  if (letter < 'A' || letter > 'Z') return {};
  // "D:" is the drive's own current directory, as the drive selector used it.
  return std::string(1, letter) + ":";
}

void LeaveDataFilesDrive(const std::string& data_files_dir) {
  if (!data_files_dir.empty() && std::toupper(static_cast<unsigned char>(data_files_dir.front())) == 'C') return;
  std::error_code ec;  // a drive C that cannot be made current changes nothing
  std::filesystem::current_path("C:\\", ec);
}

}  // namespace tvu::platform
