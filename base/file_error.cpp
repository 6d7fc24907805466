/*
 * Builds the FileError for a call that just failed; an errno of zero adds no reason.
 */
#include "base/file_error.h"

#include <cerrno>
#include <cstring>

namespace tvu {

void ThrowFileError(const std::string& path, const std::string& what) {
  // Saved before the string work below, which may change errno.
  const int err = errno;
  std::string reason = what;
  if (err != 0) reason += ": " + std::string(std::strerror(err));
  throw FileError(path, reason);
}

}  // namespace tvu
