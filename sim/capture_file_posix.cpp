// A capture log on POSIX systems: the name is looked at before it is opened, so that a device is
// never opened at all, and opened non-blocking, so that a named pipe put in its place meanwhile
// does not hold the open; the open file is looked at again before a byte is read.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sim/capture_file.h"

namespace tvu::sim {
namespace {

std::runtime_error Refusal(const std::string& path, const std::string& why) { return std::runtime_error(path + ": " + why); }

std::runtime_error SystemError(const std::string& path, const std::string& what) {
  return Refusal(path, what + ": " + std::strerror(errno));
}

std::string MiB(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

void Check(const std::string& path, const struct stat& st, std::size_t max_bytes) {
  if (S_ISDIR(st.st_mode)) throw Refusal(path, "is a folder, not a capture log");
  if (S_ISFIFO(st.st_mode)) throw Refusal(path, "is a named pipe (FIFO), not a capture log");
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) throw Refusal(path, "is a device, not a capture log");
  if (!S_ISREG(st.st_mode)) throw Refusal(path, "is not a regular file, not a capture log");
  if (static_cast<std::size_t>(st.st_size) > max_bytes) {
    throw Refusal(path, "is more than " + MiB(max_bytes) + ", more than a capture log can be");
  }
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { ::close(fd_); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string ReadCaptureFile(const std::string& path, const std::function<bool()>& stopped, std::size_t max_bytes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw SystemError(path, "cannot be read");
  Check(path, st, max_bytes);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw SystemError(path, "cannot be read");
  const Fd file(fd);
  if (::fstat(fd, &st) != 0) throw SystemError(path, "cannot be read");
  Check(path, st, max_bytes);
  std::string text;
  text.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    if (stopped && stopped()) throw CaptureReadStopped(path + ": the reading was stopped");
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw SystemError(path, "cannot be read");
    }
    // A log that grows while it is read is cut off at the limit as well.
    if (text.size() + static_cast<std::size_t>(n) > max_bytes) {
      throw Refusal(path, "is more than " + MiB(max_bytes) + ", more than a capture log can be");
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace tvu::sim
