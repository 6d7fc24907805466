#include "base/file_error.h"

#include <cerrno>
#include <cstring>

namespace tvu {

void ThrowFileError(const std::string& path, const std::string& what) {
  const int err = errno;
  std::string reason = what;
  if (err == kErrnoHeldOpen) {
    reason += ": another program has the file open; close it there and try again";
  } else if (err != 0) {
    reason += ": " + std::string(std::strerror(err));
  }
  throw FileError(path, reason);
}

}  // namespace tvu
