#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_error.h"
#include "record/record_file.h"

namespace tvu {

RecordFile::RecordFile(const std::string& path) : path_(path) {
  if (NamesStandardOutput(path)) {
    // A copy of the descriptor, so that closing the record leaves standard output open.
    path_ = "standard output";
    const int out = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (out < 0) ThrowFileError(path_, "cannot be used for the record");
    handle_ = out;
    return;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) ThrowFileError(path, "cannot be opened for the record");
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    ThrowFileError(path, "cannot be opened for the record");
  }
  handle_ = fd;
}

RecordFile::~RecordFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

void RecordFile::AppendLine(const std::string& line) {
  const int fd = static_cast<int>(handle_);
  const std::string text = line + "\n";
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
  // A device or pipe cannot be synchronised (EINVAL); a file must reach the disk.
  if (::fsync(fd) != 0 && errno != EINVAL) ThrowFileError(path_, "the record could not be flushed to the disk");
}

}  // namespace tvu
