#pragma once
// --port auto, and a command given no --port on a system with exactly one serial device: the
// device is named and used only when asked for with --port auto, since a port opened unasked
// could be another machine's line (a console, a modem).
#include <string>
#include <vector>

namespace tvu {

inline constexpr const char* kAutoPort = "auto";

struct PortOption {
  std::string port;   // what the command opens: as given, or the one device for "auto"
  std::string error;  // why the command stops before any port is touched (status 2)
  std::string note;   // said before the run: which device "auto" took
};

// `given`: the --port text, empty when not given; `present`: the system's serial devices, as
// `tvuflash ports` lists them; `consoles`: those of them the system's console is on, which are
// never taken or counted (a machine whose only serial port is its console has none for units).
// With no --port and not exactly one device, nothing is said here: the command's own usage
// message follows.
PortOption ResolvePortOption(const std::string& given, const std::vector<std::string>& present,
                             const std::vector<std::string>& consoles = {});

}  // namespace tvu
