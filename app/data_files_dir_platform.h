#pragma once
// The platform halves of the data-files directory rules (data_files_dir_posix.cpp,
// data_files_dir_win.cpp): what the default directory is, which remembered line may be used,
// and how a directory is written down.
#include <string>

namespace tvu::platform {

// Where the chooser opens when nothing usable is remembered.
std::string DefaultDataFilesDir();

// Whether a remembered line (not empty, one short line) may name the directory to open;
// a directory that does not exist is refused by the caller.
bool MayOpenRememberedLine(const std::string& line);

// The line that remembers `directory` (not empty, one short line).
std::string LineToRemember(const std::string& directory);

}  // namespace tvu::platform
