// A report's input on POSIX systems: the name is looked at before it is opened, so that a device
// is never opened at all, and opened non-blocking, so that a named pipe put in its place meanwhile
// does not hold the open; the open file is looked at again before a byte is read.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_error.h"
#include "report/record_input.h"
#include "report/record_input_platform.h"

namespace tvu::report {
namespace {

class FdInput : public FileHandle {
 public:
  FdInput(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~FdInput() override { Close(); }
  std::size_t Read(void* buf, std::size_t n, bool& failed) override {
    auto* out = static_cast<char*>(buf);
    std::size_t got = 0;
    failed = false;
    while (got < n) {
      const ssize_t r = ::read(fd_, out + got, n - got);
      if (r > 0) {
        got += static_cast<std::size_t>(r);
      } else if (r == 0) {
        break;
      } else {
        failed = true;  // EINTR too: the caller decides whether to read on
        break;
      }
    }
    return got;
  }
  bool Write(const void*, std::size_t) override { return false; }
  bool Seek(std::int64_t) override { return false; }
  std::int64_t Tell() override { return -1; }
  std::int64_t Size() override {
    struct stat st {};
    return fstat(fd_, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
  }
  bool Flush() override { return false; }
  bool Close() override {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || !owned_ || ::close(fd) == 0;
  }

 private:
  int fd_;
  bool owned_;
};

// What a name that is no regular file is, for the refusal.
std::string NotAFile(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a record file";
  if (S_ISFIFO(mode)) return "is a named pipe (FIFO), not a record file; give - to read records from standard input";
  if (S_ISCHR(mode)) return "is a character device, not a record file";
  if (S_ISBLK(mode)) return "is a block device, not a record file";
  if (S_ISSOCK(mode)) return "is a socket, not a record file";
  return "is not a regular file, not a record file";
}

void CheckFile(const std::string& path, const struct stat& st, std::int64_t max_bytes) {
  if (!S_ISREG(st.st_mode)) throw FileError(path, NotAFile(st.st_mode));
  if (static_cast<std::int64_t>(st.st_size) > max_bytes) {
    throw FileError(path, "is " + ByteSizeText(st.st_size) + " long, more than a record file can be (at most " +
                              ByteSizeText(max_bytes) + ")");
  }
}

}  // namespace

std::unique_ptr<FileHandle> OpenRegularRecordFile(const std::string& path, std::int64_t max_bytes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) ThrowFileError(path, "cannot open file");
  CheckFile(path, st, max_bytes);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) ThrowFileError(path, "cannot open file");
  auto file = std::make_unique<FdInput>(fd, true);
  if (::fstat(fd, &st) != 0) ThrowFileError(path, "cannot open file");
  CheckFile(path, st, max_bytes);
  // A regular file's reads never wait; the flag is cleared all the same, as for any file read.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return file;
}

std::unique_ptr<FileHandle> OpenStandardInputForRecords() { return std::make_unique<FdInput>(STDIN_FILENO, false); }

}  // namespace tvu::report
