// Linux and macOS have no drives: any existing directory is remembered as it is, and the
// default is the user's home directory.
#include "app/data_files_dir_platform.h"
#include "base/platform_paths.h"

namespace tvu::platform {

std::string DefaultDataFilesDir() { return HomeDirectory(); }

bool MayOpenRememberedLine(const std::string&) { return true; }

std::string LineToRemember(const std::string& directory) { return directory; }

}  // namespace tvu::platform
