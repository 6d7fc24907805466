// The real file system on POSIX systems: the C library's streams, fdatasync for a flush that
// reaches the disk, mkstemp for temporary files and rename, which replaces its target at once.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/byte_file.h"
#include "base/file_system.h"

namespace tvu {
namespace {

// Starts writing the file's dirty pages without waiting for them (Linux); elsewhere the flush
// at the end does it all.
// The data and what reading it back needs (its size), without the times of the file: enough for a
// file that is renamed into place once it is complete.
int SyncData(int fd) {
#if defined(__linux__)
  return ::fdatasync(fd);
#else
  return ::fsync(fd);
#endif
}

void StartDiskWrite(int fd) {
#if defined(__linux__)
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
#endif
}

// Once this much is written (a whole image at once, or a block file piece by piece) it is sent
// on its way to the disk, while the program goes on, so that the flush at the end finds little
// left to write. Not after every piece: each start walks the file's pages again.
constexpr std::size_t kEarlyWriteback = 1024 * 1024;

class StdioHandle : public FileHandle {
 public:
  explicit StdioHandle(std::FILE* f) : f_(f) {}
  ~StdioHandle() override {
    if (f_ != nullptr) std::fclose(f_);
  }
  std::size_t Read(void* buf, std::size_t n, bool& failed) override {
    const std::size_t got = std::fread(buf, 1, n, f_);
    failed = got != n && std::ferror(f_) != 0;
    return got;
  }
  bool Write(const void* buf, std::size_t n) override {
    if (std::fwrite(buf, 1, n, f_) != n) return false;
    unsent_ += n;
    if (unsent_ >= kEarlyWriteback) {
      unsent_ = 0;
      StartWriteback();
    }
    return true;
  }
  bool Seek(std::int64_t pos) override { return fseeko(f_, static_cast<off_t>(pos), SEEK_SET) == 0; }
  std::int64_t Tell() override { return ftello(f_); }
  std::int64_t Size() override {
    if (std::fflush(f_) != 0) return -1;
    struct stat st {};
    if (fstat(fileno(f_), &st) != 0) return -1;
    return st.st_size;
  }
  bool Flush() override { return std::fflush(f_) == 0 && SyncData(fileno(f_)) == 0; }
  bool Close() override {
    std::FILE* f = f_;
    f_ = nullptr;
    return std::fclose(f) == 0;
  }

 private:
  void StartWriteback() {
    if (std::fflush(f_) != 0) return;  // the error shows again at the flush
    StartDiskWrite(fileno(f_));
  }

  std::FILE* f_;
  std::size_t unsent_ = 0;  // bytes written since the last start of a write-back
};

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override {
    if (mode == OpenMode::ReadNoLink) return OpenNoLink(path);
    const char* how = mode == OpenMode::Read ? "rb" : mode == OpenMode::ReadWrite ? "r+b" : "w+b";
    std::FILE* f = std::fopen(path.c_str(), how);
    if (f == nullptr) return nullptr;
    return std::make_unique<StdioHandle>(f);
  }

  std::unique_ptr<FileHandle> CreateTemporary(const std::string& beside, std::string& temp_path) override {
    // A short name of its own, so that a long output name does not make it too long.
    std::string name = DirectoryOf(beside) + ".tvuflash-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) return nullptr;
    // mkstemp makes the file readable by its owner only; an output gets the usual mode.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    std::FILE* f = fdopen(fd, "w+b");
    if (f == nullptr) {
      const int err = errno;
      ::close(fd);
      ::unlink(name.c_str());
      errno = err;
      return nullptr;
    }
    temp_path = name;
    return std::make_unique<StdioHandle>(f);
  }

  bool Rename(const std::string& from, const std::string& to) override {
    return std::rename(from.c_str(), to.c_str()) == 0;
  }

  bool Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0; }

 private:
  // O_NOFOLLOW refuses a link as the last part of the name; O_NONBLOCK keeps a FIFO planted
  // under the name from holding the open, and the regular-file check then refuses it.
  static std::unique_ptr<FileHandle> OpenNoLink(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    int err = 0;
    if (fstat(fd, &st) != 0) {
      err = errno;
    } else if (!S_ISREG(st.st_mode)) {
      err = EINVAL;
    } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
      err = errno;
    }
    std::FILE* f = err == 0 ? fdopen(fd, "rb") : nullptr;
    if (f == nullptr) {
      if (err == 0) err = errno;
      ::close(fd);
      errno = err;
      return nullptr;
    }
    return std::make_unique<StdioHandle>(f);
  }
};

}  // namespace

FileSystem& RealFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A rename replaces a file whoever has it open.
bool HeldOpenElsewhere(const std::string&) { return false; }

bool IsSameFile(const std::string& output, const std::string& input) {
  struct stat out {};
  struct stat in {};
  if (lstat(output.c_str(), &out) != 0 || stat(input.c_str(), &in) != 0) return false;
  return out.st_dev == in.st_dev && out.st_ino == in.st_ino;
}

}  // namespace tvu
