#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_error.h"
#include "record/record_file.h"

namespace tvu {
namespace {

// What a name that is no regular file names, for the refusal.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

[[noreturn]] void RefuseKind(const std::string& path, mode_t mode) {
  throw FileError(path, std::string("cannot be opened for the record: it is ") + KindOf(mode) +
                            ", and the record must be a regular file (or - for standard output)");
}

}  // namespace

// /dev/stdout is a link (to /proc/self/fd/1), which the file is never opened through: it is taken
// as standard output.
RecordFile::RecordFile(const std::string& path)
    : path_(path == "/dev/stdout" ? std::string(kStandardOutput) : path) {
  if (path_ == kStandardOutput) {
    // Lines on standard output, whatever it is: a pipe, a terminal.
    const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) ThrowFileError("standard output", "cannot be used for the record");
    handle_ = fd;
    return;
  }
  // Without blocking: opening a named pipe for writing waits for a reader, for ever.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) {
    const int reason = errno;
    struct stat st {};
    // A directory, a named pipe nobody reads or a socket cannot be opened at all: say what it is.
    if ((reason == EISDIR || reason == ENXIO) && ::lstat(path.c_str(), &st) == 0) RefuseKind(path, st.st_mode);
    errno = reason;
    ThrowFileError(path, "cannot be opened for the record");
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int reason = errno;
    ::close(fd);
    errno = reason;
    ThrowFileError(path, "cannot be opened for the record");
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    RefuseKind(path, st.st_mode);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  handle_ = fd;
  device_ = static_cast<unsigned long long>(st.st_dev);
  inode_ = static_cast<unsigned long long>(st.st_ino);
}

RecordFile::~RecordFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::string RecordFile::Gone() const {
  if (path_ == kStandardOutput) return {};
  struct stat opened {}, named {};
  if (::fstat(static_cast<int>(handle_), &opened) == 0 && opened.st_nlink == 0) {
    return "the record file was deleted during the run: this record and the ones after it are kept in no file";
  }
  if (::lstat(path_.c_str(), &named) != 0 || static_cast<unsigned long long>(named.st_dev) != device_ ||
      static_cast<unsigned long long>(named.st_ino) != inode_) {
    return "the record file was moved or replaced during the run: this record and the ones after it go on "
           "into the file first opened, which this name no longer names";
  }
  return {};
}

void RecordFile::AppendLine(const std::string& line) {
  const int fd = static_cast<int>(handle_);
  const std::string text = line + "\n";
  // Told once: every record after it would say the same.
  const std::string gone = gone_told_ ? std::string() : Gone();
  struct stat before {};
  const bool regular = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
  const ssize_t n = ::write(fd, text.data(), text.size());
  if (n < 0) ThrowFileError(path_, "the record could not be written");
  if (static_cast<std::size_t>(n) != text.size()) {
    // Half a line would spoil the file for every reader: take it back.
    if (regular && ::ftruncate(fd, before.st_size) != 0) {
      // Nothing more can be done; the error below says the record is not whole.
    }
    errno = ENOSPC;
    ThrowFileError(path_, "the record could not be written whole");
  }
  // A pipe or terminal (standard output) cannot be synchronised (EINVAL); a file must reach the disk.
  if (::fsync(fd) != 0 && errno != EINVAL) ThrowFileError(path_, "the record could not be flushed to the disk");
  if (!gone.empty()) {
    gone_told_ = true;
    throw FileError(path_, gone);
  }
}

}  // namespace tvu
