#pragma once
// Where a report's records come from: a regular file, or "-" for standard input. Anything else
// named (a device such as /dev/zero, a named pipe, a directory) is refused before a byte is read,
// and a named pipe without waiting for its writer. No input is read past kMaxRecordInputBytes.
// Reading ends when `stop` is set (Ctrl-C, a termination request): a read that waits is
// interrupted and not taken up again (record_input_posix.cpp, record_input_win.cpp).
#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/file_system.h"

namespace tvu::report {

// A record is some 650 bytes: a million of them are 650 MB. Six times that is still a record
// file; more is something else, and the records kept of it would fill the memory.
inline constexpr std::int64_t kMaxRecordInputBytes = std::int64_t{4} << 30;

// The name that stands for standard input.
inline constexpr const char* kStandardInputName = "-";

// Thrown when reading ended because the stop flag was set.
class ReadingStopped : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An input being read: its reads fail (errno EFBIG) once it runs past the limit, and (errno
// EINTR) once the stop flag is set, which the reader then tells apart from a failing disk.
class RecordInput : public FileHandle {
 public:
  virtual bool over_limit() const = 0;
  virtual bool stopped() const = 0;
  virtual std::int64_t max_bytes() const = 0;
};

// Opens `path` (or standard input for "-") to read records from. Throws FileError naming the file
// and why it is refused or cannot be opened.
std::unique_ptr<RecordInput> OpenRecordInput(const std::string& path, const std::atomic<bool>* stop,
                                             std::int64_t max_bytes = kMaxRecordInputBytes);

// "4 GiB": the limit as the refusal gives it.
std::string ByteSizeText(std::int64_t bytes);

}  // namespace tvu::report
