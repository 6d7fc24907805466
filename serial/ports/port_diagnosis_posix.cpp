// Why a device did not open on a POSIX system, from the device itself: is it there, is it a
// terminal, may this user use it, who holds it (/proc). No Qt: both drivers use it.
#include "serial/ports/port_diagnosis.h"

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/file_error.h"
#include "base/own_file.h"
#include "serial/comm_driver.h"
#include "serial/ports/serial_services.h"

namespace tvu {
namespace {

// The path QSerialPort opens for a port name.
std::string SystemPath(const std::string& device) {
  return !device.empty() && device.front() == '/' ? device : "/dev/" + device;
}

std::string WhatItIs(mode_t mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISBLK(mode)) return "a block device";
  return "not a character device";
}

std::string OwnerAndMode(const struct stat& st) {
  const passwd* pw = ::getpwuid(st.st_uid);
  const group* gr = ::getgrgid(st.st_gid);
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return "owner " + (pw != nullptr ? std::string(pw->pw_name) : std::to_string(st.st_uid)) + ", group " +
         (gr != nullptr ? std::string(gr->gr_name) : std::to_string(st.st_gid)) + ", mode " + mode;
}

// The group whose members may read and write the device; empty when its mode gives the group
// less than that, or the group is the administrator's own.
std::string UsableGroup(const struct stat& st) {
  if ((st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP) || st.st_gid == 0) return {};
  const group* gr = ::getgrgid(st.st_gid);
  return gr != nullptr ? std::string(gr->gr_name) : std::string();
}

std::string ProcessName(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

// The processes that have the character device `rdev` open, as far as /proc lets this user see
// (all of them for the administrator, the user's own otherwise).
std::vector<std::string> Holders(dev_t rdev) {
  std::vector<std::string> holders;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return holders;
  while (const dirent* entry = ::readdir(proc)) {
    const std::string pid = entry->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string fd_dir = "/proc/" + pid + "/fd";
    DIR* fds = ::opendir(fd_dir.c_str());
    if (fds == nullptr) continue;
    bool holds = false;
    while (const dirent* fd = ::readdir(fds)) {
      if (fd->d_name[0] == '.') continue;
      struct stat st {};
      if (::stat((fd_dir + "/" + fd->d_name).c_str(), &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == rdev) {
        holds = true;
        break;
      }
    }
    ::closedir(fds);
    if (holds) holders.push_back(pid + " " + ProcessName(pid));
  }
  ::closedir(proc);
  return holders;
}

}  // namespace

// The kernel's tty devices that belong to a piece of hardware (/sys/class/tty/NAME/device).
std::vector<std::string> SerialDevicesPresent() {
  namespace fs = std::filesystem;
  std::vector<std::string> devices;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/sys/class/tty", ec)) {
    const std::string name = entry.path().filename().string();
    if (fs::exists(entry.path() / "device", ec) && fs::exists("/dev/" + name, ec)) devices.push_back("/dev/" + name);
  }
  std::sort(devices.begin(), devices.end());
  return devices;
}

std::vector<std::string> DeviceHolders(const std::string& device) {
  struct stat st {};
  if (::stat(SystemPath(device).c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return {};
  return Holders(st.st_rdev);
}

std::string LinkRefusal(const std::string& device) {
  const std::string path = SystemPath(device);
  try {
    CheckLinksToDevice(path);
  } catch (const FileError& e) {
    return e.path() == path ? std::string(e.what()).substr(path.size() + 2) : std::string(e.what());
  }
  return {};
}

std::int16_t CheckDeviceBeforeOpen(const std::string& device) {
  const std::string path = SystemPath(device);
  if (!LinkRefusal(device).empty()) return IE_DEFAULT;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return IE_HARDWARE;
  // A device the user may not use is not "already open".
  if (::access(path.c_str(), R_OK | W_OK) != 0) return IE_DEFAULT;
  return 0;
}

namespace {

PortProblem DiagnoseDevice(const std::string& device, const OpenAttempt& attempt);

}  // namespace

// A service that takes serial ports is named with every failure it can explain: a busy device,
// one that went away (brltty takes it), one that did not answer as a terminal should.
PortProblem DiagnoseOpenFailure(const std::string& device, const OpenAttempt& attempt) {
  if (std::string refusal = LinkRefusal(device); !refusal.empty()) {
    PortProblem p;
    p.kind = PortProblemKind::Other;
    p.device = SystemPath(device);
    p.reason = "not opened: " + refusal;
    return p;
  }
  PortProblem p = DiagnoseDevice(device, attempt);
  p.services = ServicesForProblem(p);
  return p;
}

namespace {

PortProblem DiagnoseDevice(const std::string& device, const OpenAttempt& attempt) {
  PortProblem p;
  p.device = SystemPath(device);
  p.reason = attempt.reason;
  struct stat st {};
  if (::stat(p.device.c_str(), &st) != 0) {
    const int error = errno;
    p.reason = std::strerror(error);
    p.kind = error == ENOENT || error == ENOTDIR ? PortProblemKind::Missing : PortProblemKind::Other;
    if (p.kind == PortProblemKind::Missing) p.present = SerialDevicesPresent();
    return p;
  }
  if (!S_ISCHR(st.st_mode)) {
    p.kind = PortProblemKind::NotSerial;
    p.what_it_is = WhatItIs(st.st_mode);
    return p;
  }
  if (::access(p.device.c_str(), R_OK | W_OK) != 0) {
    p.reason = std::strerror(errno);
    p.kind = PortProblemKind::PermissionDenied;
    p.owner_and_mode = OwnerAndMode(st);
    p.group = UsableGroup(st);
    return p;
  }
  if (attempt.held_elsewhere || attempt.permission_error) {
    // The user may use the device: QSerialPort's "permission" is its lock or the terminal's
    // exclusive mode, that is another opening.
    p.kind = PortProblemKind::Busy;
    p.holders = Holders(st.st_rdev);
    return p;
  }
  if (attempt.reason == std::strerror(ENOTTY)) {
    p.kind = PortProblemKind::NotSerial;
    p.what_it_is = "not a terminal";
    return p;
  }
  p.kind = PortProblemKind::Other;
  return p;
}

}  // namespace

}  // namespace tvu
