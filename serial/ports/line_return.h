#pragma once
// A line lost in the middle of an upload is waited for; the device that comes back must be the
// one that went. A name alone does not tell: once the program has closed a pseudo-terminal or a
// kernel tty number, the system may hand that number to any other program, and writing firmware
// into it would write into that program's terminal. So what identifies the device is taken when
// it is opened, and the line is taken back only where the same device can be told:
//   - the same /dev/serial/by-id identity (the adapter's maker, model and USB serial number),
//     wherever the adapter came back;
//   - else the same USB slot (/dev/serial/by-path), for an adapter without a serial number;
//   - else a symbolic link the user made (the virtual unit's --link), owned by the user in a
//     folder no other user can change, once the link leads somewhere new or was made anew;
//   - never a bare pseudo-terminal or tty number that was given up.
#include <string>

namespace tvu {

struct DeviceTrace {
  std::string given;     // the path the port name led to (the port map's device, a link or a path)
  std::string device;    // the device it led to when opened (links followed)
  std::string by_id;     // its /dev/serial/by-id link, when it had one
  std::string by_path;   // its /dev/serial/by-path link, when it had one
  bool own_link = false; // `given` is a link of the user's own in a folder no other user can change
  // The link itself, so that a link made anew is told from the old one.
  unsigned long long link_inode = 0;
  long long link_changed_ns = 0;
};

// What identifies `device` (opened through the path `given`) for its return. `root` is the file
// system's root ("/"), a folder of its own in tests.
DeviceTrace TraceDevice(const std::string& given, const std::string& device, const std::string& root = "/");

struct LineReturn {
  std::string device;     // the device to open: the same one, back (empty: not, or not yet)
  bool never = false;     // it can never be told to be the same: waiting is pointless
  std::string why_not;    // for `never`: why, in words for the capture log and the operator
};

// Where the lost device is now.
LineReturn FindReturnedDevice(const DeviceTrace& lost);

// The trace of the device opened again for `lost` (the link's new state, the new device path).
DeviceTrace RetraceReturned(const DeviceTrace& lost, const std::string& device);

// What a driver opens for the port `name`, which leads to `given` now. A port lost under that name
// and path is opened only on the device that went, wherever it came back: the old path may be
// another adapter's or another program's terminal by now. A port that names another path now (the
// user's or the program's new choice) is opened as named.
struct DeviceToOpen {
  std::string device;      // empty: nothing to open (yet)
  bool returning = false;  // the lost device is looked for
  std::string never_back;  // why the lost device can never be taken back, or empty
};
DeviceToOpen ChooseDeviceToOpen(const std::string& name, const std::string& given, const std::string& lost_name,
                                const DeviceTrace& lost);

}  // namespace tvu
