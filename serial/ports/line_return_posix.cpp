// The return of a lost device on Linux and macOS: the udev names under /dev/serial, the owner
// and folder of a link, and the kind of the device behind a bare path.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "base/file_error.h"
#include "base/own_file.h"
#include "serial/ports/line_return.h"
#include "serial/ports/serial_identity.h"

namespace tvu {
namespace {

namespace fs = std::filesystem;

std::string Canonical(const std::string& path) {
  std::error_code ec;
  const fs::path p = fs::canonical(path, ec);
  return ec ? std::string() : p.string();
}

// The link in `folder` that leads to `device`, or empty.
std::string LinkLeadingTo(const fs::path& folder, const std::string& device) {
  if (device.empty()) return {};
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code link_ec;
    if (!it->is_symlink(link_ec)) continue;
    if (Canonical(it->path().string()) == device) return it->path().string();
  }
  return {};
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A link of the user's own (or the administrator's) in a folder no other user can change: what it
// leads to was chosen by the user, not by whoever took a freed number.
bool OwnLink(const std::string& path, struct stat& link) {
  if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return false;
  if (link.st_uid != geteuid() && link.st_uid != 0) return false;
  try {
    CheckOwnFolder(FolderOf(path));
  } catch (const FileError&) {
    return false;
  }
  return true;
}

long long ChangedNs(const struct stat& st) {
#if defined(__APPLE__)
  return static_cast<long long>(st.st_ctimespec.tv_sec) * 1'000'000'000LL + st.st_ctimespec.tv_nsec;
#else
  return static_cast<long long>(st.st_ctim.tv_sec) * 1'000'000'000LL + st.st_ctim.tv_nsec;
#endif
}

bool PseudoTerminal(const std::string& device) { return device.rfind("/dev/pts/", 0) == 0; }

}  // namespace

DeviceTrace TraceDevice(const std::string& given, const std::string& device, const std::string& root) {
  DeviceTrace t;
  t.given = given;
  t.device = Canonical(device);
  if (t.device.empty()) t.device = device;
  t.by_id = SerialIdentityOf(t.device, root);
  if (t.by_id.empty()) t.by_path = LinkLeadingTo(fs::path(root) / "dev/serial/by-path", t.device);
  struct stat link {};
  if (OwnLink(given, link)) {
    t.own_link = true;
    t.link_inode = static_cast<unsigned long long>(link.st_ino);
    t.link_changed_ns = ChangedNs(link);
  }
  return t;
}

LineReturn FindReturnedDevice(const DeviceTrace& lost) {
  if (!lost.by_id.empty()) return {Canonical(lost.by_id), false, {}};
  if (!lost.by_path.empty()) return {Canonical(lost.by_path), false, {}};
  if (lost.own_link) {
    struct stat link {};
    if (lstat(lost.given.c_str(), &link) != 0) return {};  // removed with its device: not back yet
    if (!OwnLink(lost.given, link)) {
      return {{}, true, lost.given + " is no longer a link of the user's own in a folder no other user can change"};
    }
    const std::string target = Canonical(lost.given);
    if (target.empty()) return {};
    // The same link to the number that was given up may lead to another program's terminal by now.
    const bool made_anew = static_cast<unsigned long long>(link.st_ino) != lost.link_inode ||
                           ChangedNs(link) != lost.link_changed_ns;
    if (!made_anew && target == lost.device) return {};
    return {target, false, {}};
  }
  if (PseudoTerminal(lost.device)) {
    return {{}, true,
            lost.device + " is a pseudo-terminal: once given up, its number may be another program's terminal"};
  }
  return {{}, true,
          lost.device + " has no stable name (/dev/serial/by-id or by-path) by which it could be told from "
                        "another device"};
}

DeviceTrace RetraceReturned(const DeviceTrace& lost, const std::string& device) {
  DeviceTrace t = lost;
  t.device = Canonical(device);
  if (t.device.empty()) t.device = device;
  if (t.own_link) {
    struct stat link {};
    if (lstat(t.given.c_str(), &link) == 0) {
      t.link_inode = static_cast<unsigned long long>(link.st_ino);
      t.link_changed_ns = ChangedNs(link);
    }
  }
  return t;
}

}  // namespace tvu
