#pragma once
// Reads a capture log to replay: a regular file only (a device such as /dev/zero, a named pipe or
// a folder is refused before a byte is read, and a named pipe without waiting for its writer),
// of at most kMaxCaptureLogBytes, and the reading ends as soon as `stopped` says so
// (capture_file_posix.cpp, capture_file_win.cpp).
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

namespace tvu::sim {

// A capture log of the largest upload (4 MiB of flash, 32768 blocks of three lines each, with the
// unit's text and the timer's lines) is some 30 MiB.
inline constexpr std::size_t kMaxCaptureLogBytes = std::size_t{64} << 20;

// Thrown when `stopped` ended the reading.
class CaptureReadStopped : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole file. Throws std::runtime_error naming the file and why it is refused or cannot be read.
std::string ReadCaptureFile(const std::string& path, const std::function<bool()>& stopped = {},
                            std::size_t max_bytes = kMaxCaptureLogBytes);

}  // namespace tvu::sim
