#pragma once
// --port takes COMn (COM1 .. COM256) or a device path; a path, and COM10 and above, are reached
// through COM1 of the port map. A relative device path is taken against the directory the command
// was started in; so is a bare name of a file there ("unit" as "./unit").
#include <string>

namespace tvu {

inline constexpr int kHighestComPort = 256;

struct PortChoice {
  int number = 0;          // 1..9, the entry of CommPortBox
  std::string device;      // an absolute device path to map onto that number, or empty
  std::string error;       // why the text is not a port
};

PortChoice ParsePortArgument(const std::string& text);

// What --port takes, in this system's words (port_hint_posix.cpp, port_hint_win.cpp).
std::string PortFormsHint();

}  // namespace tvu
