#pragma once
// --port takes COMn or a device path; a path is reached through COM1 of the port map. A relative
// device path is taken against the directory the command was started in.
#include <string>

namespace tvu {

struct PortChoice {
  int number = 0;          // 1..9, the entry of CommPortBox
  std::string device;      // an absolute device path to map onto that number, or empty
  std::string error;       // why the text is not a port
};

PortChoice ParsePortArgument(const std::string& text);

}  // namespace tvu
