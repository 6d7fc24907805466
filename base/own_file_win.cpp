// The checks of the program's own files on Windows. The per-user folders are the user's by their
// access lists, so a folder is not judged here; a file is never opened through a link or
// junction (a reparse point) in its place.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "base/file_error.h"
#include "base/own_file.h"
#include "base/wide_text_win.h"

namespace tvu {

void CheckOwnFolder(const std::string&) {}

void CheckOutputFolder(const std::string&) {}

void CheckOwnFile(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(WideText(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    throw FileError(path, "a symbolic link is in the place of the program's own file; it is not followed");
  }
}

std::FILE* OpenOwnFileForAppend(const std::string& path, const std::string& what) {
  CheckOwnFile(path);
  const HANDLE h = ::CreateFileW(WideText(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = ::GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
    ThrowFileError(path, what);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    ::CloseHandle(h);
    errno = EINVAL;
    ThrowFileError(path, what);
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_APPEND | _O_BINARY | _O_WRONLY);
  if (fd < 0) {
    ::CloseHandle(h);
    ThrowFileError(path, what);
  }
  std::FILE* f = _fdopen(fd, "ab");
  if (f == nullptr) {
    const int err = errno;
    _close(fd);
    errno = err;
    ThrowFileError(path, what);
  }
  return f;
}

// Who else may write a file is the ACL's to say: an output is always put in place anew.
bool IsPrivateFileOfUser(const std::string&) { return false; }

}  // namespace tvu
