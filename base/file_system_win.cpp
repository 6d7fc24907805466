// The real file system on Windows: the C library's streams, _commit for a flush that reaches the
// disk, a new file of an unused name (created exclusively) for temporary files, and MoveFileEx,
// which replaces its target, for the rename that puts an output in place. Names are UTF-8 inside
// the program and go to the wide-character calls as UTF-16, so that any name opens.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "base/byte_file.h"
#include "base/file_error.h"
#include "base/file_system.h"
#include "base/wide_text_win.h"

namespace tvu {
namespace {

// Owns the stream: whichever of Close and the destructor comes first closes it. After Close the
// stream pointer is null, so no other method may be called.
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
  bool Write(const void* buf, std::size_t n) override { return std::fwrite(buf, 1, n, f_) == n; }
  bool Seek(std::int64_t pos) override { return _fseeki64(f_, pos, SEEK_SET) == 0; }
  std::int64_t Tell() override { return _ftelli64(f_); }
  std::int64_t Size() override {
    // Bytes still in the stream's buffer are not yet part of the file's size, so they are pushed
    // out first.
    if (std::fflush(f_) != 0) return -1;
    struct _stat64 st {};
    if (_fstat64(_fileno(f_), &st) != 0) return -1;
    return st.st_size;
  }
  bool Flush() override { return std::fflush(f_) == 0 && _commit(_fileno(f_)) == 0; }
  bool Close() override {
    std::FILE* f = f_;
    // Cleared before the result is known: fclose gives up the stream even when it fails, and the
    // destructor must not close it again.
    f_ = nullptr;
    return std::fclose(f) == 0;
  }

 private:
  std::FILE* f_;
};

std::string DirectoryOf(const std::string& path) {
  // Either separator counts and stays in the result: out\a.bin gives out\, and a bare name gives
  // an empty string, the current directory.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Windows' reason for a failed call, as the C library's errno: a file another program has open
// without sharing it is said as such, not as "Permission denied".
void SetErrnoFromLastError(DWORD error = ::GetLastError()) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_ACCESS_DENIED: errno = EACCES; break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: errno = kErrnoHeldOpen; break;
    case ERROR_DISK_FULL: errno = ENOSPC; break;
    case ERROR_CANT_RESOLVE_FILENAME: errno = ELOOP; break;
    default: errno = EIO; break;
  }
}

class WindowsFileSystem : public FileSystem {
 public:
  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override {
    if (mode == OpenMode::ReadNoLink) return OpenNoLink(path);
    const wchar_t* how = mode == OpenMode::Read ? L"rb" : mode == OpenMode::ReadWrite ? L"r+b" : L"w+b";
    std::FILE* f = _wfopen(WideText(path).c_str(), how);
    if (f == nullptr) return nullptr;
    return std::make_unique<StdioHandle>(f);
  }

  std::unique_ptr<FileHandle> CreateTemporary(const std::string& beside, std::string& temp_path) override {
    static std::mt19937 random{std::random_device{}()};
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = DirectoryOf(beside) + ".tvuflash-";
      // sizeof counts the closing zero byte, so the remainder runs over the 36 characters, 0 to
      // 35.
      for (int i = 0; i < 6; ++i) name += kChars[random() % (sizeof kChars - 1)];
      int fd = -1;
      // _O_EXCL makes the call fail when the name exists, so checking and creating are one step.
      const errno_t e = _wsopen_s(&fd, WideText(name).c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYNO,
                                 _S_IREAD | _S_IWRITE);
      if (e == EEXIST) continue;
      if (e != 0) {
        errno = e;
        return nullptr;
      }
      std::FILE* f = _fdopen(fd, "w+b");
      if (f == nullptr) {
        // The file exists by now and is removed again; the descriptor is closed first because it
        // would block the removal. The cleanup may change errno, so it is saved.
        const int err = errno;
        _close(fd);
        _wremove(WideText(name).c_str());
        errno = err;
        return nullptr;
      }
      temp_path = name;
      return std::make_unique<StdioHandle>(f);
    }
    // Reached after 100 taken names in a row.
    errno = EEXIST;
    return nullptr;
  }

  bool Rename(const std::string& from, const std::string& to) override {
    if (::MoveFileExW(WideText(from).c_str(), WideText(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    // Replacing a file another program has open fails as "access denied" as often as a sharing
    // violation: which of the two it was, the file itself says.
    const DWORD error = ::GetLastError();
    SetErrnoFromLastError(error == ERROR_ACCESS_DENIED && HeldOpenElsewhere(to) ? ERROR_SHARING_VIOLATION : error);
    return false;
  }

  bool Remove(const std::string& path) override { return _wremove(WideText(path).c_str()) == 0; }

 private:
  // The file itself, not what a link or junction in its place points to; a regular disk file.
  static std::unique_ptr<FileHandle> OpenNoLink(const std::string& path) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, so the attributes read below are the
    // link's and show it.
    const HANDLE h = ::CreateFileW(WideText(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      SetErrnoFromLastError();
      return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
      ::CloseHandle(h);
      // info starts zeroed, so a handle that is no disk file, or whose query failed, gives EINVAL.
      errno = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? ELOOP : EINVAL;
      return nullptr;
    }
    // On success the descriptor owns the handle, and after _fdopen the stream owns both. So each
    // failure below closes just the outermost owner: CloseHandle here, _close once the descriptor
    // exists.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
      ::CloseHandle(h);
      return nullptr;
    }
    std::FILE* f = _fdopen(fd, "rb");
    if (f == nullptr) {
      const int err = errno;
      _close(fd);
      errno = err;
      return nullptr;
    }
    return std::make_unique<StdioHandle>(f);
  }
};

// The volume and file index of a file (its identity), without following a final link for `own`.
bool FileIdentity(const std::string& path, bool own, BY_HANDLE_FILE_INFORMATION& info) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (own ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  // Access 0 is enough to query the identity, so a file that may not be read can still be
  // compared.
  HANDLE h = ::CreateFileW(WideText(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = ::GetFileInformationByHandle(h, &info) != 0;
  ::CloseHandle(h);
  return ok;
}

}  // namespace

FileSystem& RealFileSystem() {
  static WindowsFileSystem fs;
  return fs;
}

bool FileExists(const std::string& path) {
  const DWORD a = ::GetFileAttributesW(WideText(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& path) {
  const DWORD a = ::GetFileAttributesW(WideText(path).c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so without the first test a
  // missing path would pass as a directory.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool HeldOpenElsewhere(const std::string& path) {
  // Asking for leave to delete it, sharing everything: only an opening that shares no deletion
  // stands in the way, which is what keeps a rename from replacing it.
  const HANDLE h = ::CreateFileW(WideText(path).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                 nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    ::CloseHandle(h);
    return false;
  }
  return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// The input is followed through its links, the output is not. An output that is a link to the
// input is therefore a different file, which fits Rename: it replaces the link and leaves the
// target alone.
bool IsSameFile(const std::string& output, const std::string& input) {
  BY_HANDLE_FILE_INFORMATION out{};
  BY_HANDLE_FILE_INFORMATION in{};
  if (!FileIdentity(output, true, out) || !FileIdentity(input, false, in)) return false;
  // File indexes are unique within one volume, hence the serial number.
  return out.dwVolumeSerialNumber == in.dwVolumeSerialNumber && out.nFileIndexHigh == in.nFileIndexHigh &&
         out.nFileIndexLow == in.nFileIndexLow;
}

}  // namespace tvu
