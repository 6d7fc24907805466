// The checks of the program's own files on Linux and macOS: owners and modes of the folder and
// the file, O_NOFOLLOW for the open.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_error.h"
#include "base/own_file.h"

namespace tvu {
namespace {

constexpr const char* kWhy = "the program keeps its files only in a folder no other user can change";

std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder.empty() ? std::string(".") : folder;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool Trusted(uid_t uid) { return uid == geteuid() || uid == 0; }

std::string UserName(uid_t uid) {
  if (const passwd* pw = getpwuid(uid); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
  return "user " + std::to_string(uid);
}

bool OthersMayWrite(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

// A sticky folder others may write in: files of several users side by side.
bool SharedSticky(const std::string& folder) {
  struct stat st {};
  return stat(folder.c_str(), &st) == 0 && OthersMayWrite(st) && (st.st_mode & S_ISVTX) != 0;
}

void RefuseForeignFile(const std::string& path, const struct stat& st) {
  if (st.st_uid != geteuid()) {
    throw FileError(path, "the file belongs to another user (" + UserName(st.st_uid) +
                              ") in a folder other users may write in; " + kWhy);
  }
}

}  // namespace

void CheckOwnFolder(const std::string& folder) {
  const std::string f = WithoutTrailingSlash(folder);
  struct stat link {};
  if (lstat(f.c_str(), &link) != 0) return;
  if (S_ISLNK(link.st_mode) && !Trusted(link.st_uid)) {
    throw FileError(f, "the folder is a symbolic link of another user's (" + UserName(link.st_uid) + "); " + kWhy);
  }
  struct stat st {};
  if (stat(f.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  if (!Trusted(st.st_uid)) throw FileError(f, "the folder belongs to another user (" + UserName(st.st_uid) + "); " + kWhy);
  if (OthersMayWrite(st) && (st.st_mode & S_ISVTX) == 0) {
    throw FileError(f, std::string("other users may write in this folder and it is not sticky; ") + kWhy);
  }
}

void CheckOwnFile(const std::string& path) {
  const std::string folder = FolderOf(path);
  CheckOwnFolder(folder);
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISLNK(st.st_mode)) {
    throw FileError(path, "a symbolic link is in the place of the program's own file; it is not followed");
  }
  if (SharedSticky(folder)) RefuseForeignFile(path, st);
}

std::FILE* OpenOwnFileForAppend(const std::string& path, const std::string& what) {
  CheckOwnFile(path);
  errno = 0;
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) ThrowFileError(path, what);
  struct stat st {};
  int err = 0;
  if (fstat(fd, &st) != 0) {
    err = errno;
  } else if (!S_ISREG(st.st_mode)) {
    err = EINVAL;
  } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    err = errno;
  }
  if (err == 0 && SharedSticky(FolderOf(path)) && st.st_uid != geteuid()) {
    // Planted between the check and the open.
    ::close(fd);
    RefuseForeignFile(path, st);
  }
  std::FILE* f = err == 0 ? fdopen(fd, "ab") : nullptr;
  if (f == nullptr) {
    if (err == 0) err = errno;
    ::close(fd);
    errno = err;
    ThrowFileError(path, what);
  }
  return f;
}

bool IsPrivateFileOfUser(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace tvu
