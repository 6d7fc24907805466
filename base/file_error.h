#pragma once
// The one exception type for failed file operations: the message names the file and the
// operating system's reason. Front ends catch it at the edge of a handler or a timer tick.
#include <stdexcept>
#include <string>

namespace tvu {

class FileError : public std::runtime_error {
 public:
  FileError(const std::string& path, const std::string& reason)
      : std::runtime_error(path + ": " + reason), path_(path) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Bad content in an input file (a damaged HEX record, a block file that does not hold
// together): the message names the file and the line or block.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file seam's errno for a file another program has open in a way that keeps this one from
// replacing it (Windows' sharing rules); no system's errno has this value.
inline constexpr int kErrnoHeldOpen = 0x7E11;

// FileError with the text of errno (for kErrnoHeldOpen: that another program has the file open).
[[noreturn]] void ThrowFileError(const std::string& path, const std::string& what);

}  // namespace tvu
