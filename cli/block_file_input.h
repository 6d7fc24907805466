#pragma once
// An upload block file (.tvu) named for an upload is checked before the port is opened: a file
// the window would refuse once it is chosen is refused at once, and no unit is touched.
#include <string>

namespace tvu {

// Empty unless `path` is a block file that would be refused (damaged, or nothing to upload,
// or unreadable); else why, naming the file.
std::string BlockFileInputRefusal(const std::string& path);

}  // namespace tvu
