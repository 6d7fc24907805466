#pragma once
// Whether the current user can open a serial device, found without opening it: the device's
// owner, group and mode against the user's ids, and the processes that hold it open
// (device_access_posix.cpp; on Windows every listed port counts as usable).
#include <string>
#include <vector>

namespace tvu {

struct DeviceAccess {
  bool permitted = true;             // the user may read and write it
  std::string group;                 // not permitted: the group whose members may ("dialout")
  std::vector<std::string> holders;  // processes that have it open: "1234 minicom"
};

// For a user with `uid` and the groups `gids`; `path` is stat'ed, nothing is opened.
DeviceAccess CheckDeviceAccess(const std::string& path, unsigned uid, const std::vector<unsigned>& gids);
// For the current user, with the holders as far as /proc lets this user see.
DeviceAccess CheckDeviceAccess(const std::string& path);

// The words for `ports`: empty when the user can open it.
std::string DeviceAccessText(const DeviceAccess& access);

}  // namespace tvu
