/*
 * Judges access from the device's mode bits without opening it; the one-argument overload supplies
 * the process's effective ids and adds the holders.
 */
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "serial/ports/device_access.h"
#include "serial/ports/port_diagnosis.h"

namespace tvu {

DeviceAccess CheckDeviceAccess(const std::string& path, unsigned uid, const std::vector<unsigned>& gids) {
  DeviceAccess a;
  struct stat st {};
  // A path that cannot be stat'ed and user 0 both keep the default, permitted.
  if (::stat(path.c_str(), &st) != 0 || uid == 0) return a;
  const mode_t rw_owner = S_IRUSR | S_IWUSR, rw_group = S_IRGRP | S_IWGRP, rw_other = S_IROTH | S_IWOTH;
  bool in_group = false;
  for (const unsigned g : gids) in_group = in_group || g == st.st_gid;
  // The first matching class decides alone, as in the kernel: an owner facing mode 0060 is refused
  // even as a group member.
  if (st.st_uid == uid) {
    a.permitted = (st.st_mode & rw_owner) == rw_owner;
  } else if (in_group) {
    a.permitted = (st.st_mode & rw_group) == rw_group;
  } else {
    a.permitted = (st.st_mode & rw_other) == rw_other;
  }
  // A group is named only when joining it would help.
  if (!a.permitted && !in_group && (st.st_mode & rw_group) == rw_group && st.st_gid != 0) {
    const group* gr = ::getgrgid(st.st_gid);
    a.group = gr != nullptr ? std::string(gr->gr_name) : std::to_string(st.st_gid);
  }
  return a;
}

DeviceAccess CheckDeviceAccess(const std::string& path) {
  // getgroups may leave out the effective group, so it goes in first.
  std::vector<unsigned> gids{static_cast<unsigned>(::getegid())};
  const int n = ::getgroups(0, nullptr);
  if (n > 0) {
    std::vector<gid_t> list(static_cast<std::size_t>(n));
    if (::getgroups(n, list.data()) == n) gids.insert(gids.end(), list.begin(), list.end());
  }
  DeviceAccess a = CheckDeviceAccess(path, static_cast<unsigned>(::geteuid()), gids);
  a.holders = DeviceHolders(path);
  return a;
}

}  // namespace tvu
