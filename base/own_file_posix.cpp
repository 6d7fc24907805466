// The checks of the program's own files on Linux and macOS: owners and modes of the folder and
// the file, O_NOFOLLOW for the open; the same rule for the links on the way to a port.
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/file_error.h"
#include "base/own_file.h"

namespace tvu {
namespace {

constexpr const char* kWhy = "the program keeps its files only in a folder no other user can change";
constexpr const char* kOutputWhy =
    "the program writes converted files only into a folder no other user can write in or replace";
constexpr const char* kPortWhy =
    "the program opens a port only through links of the user's own or the administrator's, in folders no other "
    "user can change";

// lstat on a name ending in a slash looks through a link, so the slashes go first; a lone / stays.
std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder.empty() ? std::string(".") : folder;
}

// a.txt gives ., /a.txt gives / and d/a.txt gives d.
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

// Stricter than Trusted: an administrator's file is refused here too, unless the program runs as
// that user.
void RefuseForeignFile(const std::string& path, const struct stat& st) {
  if (st.st_uid != geteuid()) {
    throw FileError(path, "the file belongs to another user (" + UserName(st.st_uid) +
                              ") in a folder other users may write in; " + kWhy);
  }
}

void CheckFolder(const std::string& folder, const char* why) {
  const std::string f = WithoutTrailingSlash(folder);
  struct stat link {};
  if (lstat(f.c_str(), &link) != 0) return;
  if (S_ISLNK(link.st_mode) && !Trusted(link.st_uid)) {
    throw FileError(f, "the folder is a symbolic link of another user's (" + UserName(link.st_uid) + "); " + why);
  }
  struct stat st {};
  if (stat(f.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  if (!Trusted(st.st_uid)) throw FileError(f, "the folder belongs to another user (" + UserName(st.st_uid) + "); " + why);
  if (OthersMayWrite(st) && (st.st_mode & S_ISVTX) == 0) {
    throw FileError(f, std::string("other users may write in this folder and it is not sticky; ") + why);
  }
}

// The folders above `folder`, nearest first, as written (a relative one ends at ".").
std::vector<std::string> FoldersAbove(const std::string& folder) {
  std::vector<std::string> above;
  std::string at = WithoutTrailingSlash(folder);
  while (at != "/" && at != ".") {
    at = FolderOf(at);
    above.push_back(at);
  }
  return above;
}

std::string LinkTarget(const std::string& link) {
  char buf[PATH_MAX];
  const ssize_t n = readlink(link.c_str(), buf, sizeof buf);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf) return {};
  const std::string target(buf, static_cast<std::size_t>(n));
  if (target.front() == '/') return target;
  const std::string folder = FolderOf(link);
  return folder == "/" ? "/" + target : folder + "/" + target;
}

}  // namespace

void CheckOwnFolder(const std::string& folder) { CheckFolder(folder, kWhy); }

void CheckOutputFolder(const std::string& folder) {
  const std::string f = WithoutTrailingSlash(folder);
  CheckFolder(f, kOutputWhy);
  struct stat st {};
  if (stat(f.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && OthersMayWrite(st)) {
    throw FileError(f, std::string("other users may write in this folder; ") + kOutputWhy);
  }
  for (const std::string& above : FoldersAbove(f)) CheckFolder(above, kOutputWhy);
}

void CheckLinksToDevice(const std::string& path) {
  // The system follows at most 40 links; a loop beyond that is the open's to report.
  std::string at = path;
  for (int hop = 0; hop < 40 && !at.empty(); ++hop) {
    struct stat st {};
    if (lstat(at.c_str(), &st) != 0) return;
    // A link in a sticky folder is safe when it is the user's or the administrator's: only they
    // may remove or rename it. The device itself, where the links end, is held to the same
    // folder rule: a link of the user's into a folder another user owns leads where that user
    // wants.
    CheckFolder(FolderOf(at), kPortWhy);
    if (!S_ISLNK(st.st_mode)) return;
    if (!Trusted(st.st_uid)) {
      throw FileError(at, "the symbolic link belongs to another user (" + UserName(st.st_uid) + "); " + kPortWhy);
    }
    at = LinkTarget(at);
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
  // CheckOwnFile looked at the name, which may have changed since; O_NOFOLLOW refuses a link in
  // the open itself. O_NONBLOCK keeps a FIFO without a reader from holding the call.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) ThrowFileError(path, what);
  // From here the open descriptor is examined, not the name, so the answers are about the file
  // that will be written.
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
    // Throws in this branch because the owner differs, so the closed descriptor is not used below.
    RefuseForeignFile(path, st);
  }
  std::FILE* f = err == 0 ? fdopen(fd, "ab") : nullptr;
  if (f == nullptr) {
    if (err == 0) err = errno;
    ::close(fd);
    // close may change errno, and ThrowFileError takes its reason from there.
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
