#pragma once
// Drives for the file chooser's drive selector: Windows has them (drives_win.cpp), Linux and
// macOS do not (drives_posix.cpp).
#include <filesystem>
#include <string>

namespace tvu::platform {

// Whether the system has drive letters at all (the drive selector is shown only then).
bool HasDrives();

// The drive of an absolute directory ("C:"); empty where there are no drives.
std::string DriveOf(const std::filesystem::path& directory);

// The directory a choice in the drive selector opens ("D:", the drive's own current directory);
// empty for a letter that is no drive, and always where there are no drives.
std::string DriveDirectory(char drive);

// On closing: when `data_files_dir`, in upper case, does not begin with "C", makes "C:\" the
// current directory. Nothing where there are no drives.
void LeaveDataFilesDrive(const std::string& data_files_dir);

}  // namespace tvu::platform
