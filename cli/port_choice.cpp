#include "cli/port_choice.h"

#include <cctype>

#include "base/platform_paths.h"

namespace tvu {

PortChoice ParsePortArgument(const std::string& text) {
  PortChoice p;
  if (text.size() == 4 && std::toupper(static_cast<unsigned char>(text[0])) == 'C' &&
      std::toupper(static_cast<unsigned char>(text[1])) == 'O' &&
      std::toupper(static_cast<unsigned char>(text[2])) == 'M' && text[3] >= '1' && text[3] <= '9') {
    p.number = text[3] - '0';
    return p;
  }
  if (text.find('/') != std::string::npos || text.find('\\') != std::string::npos) {
    // The file chooser changes the working directory before the port opens: a relative path
    // is taken against the directory the command was started in.
    p.number = 1;
    p.device = FromStartDirectory(text);
    return p;
  }
  p.error = "'" + text + "' is not a port: give COM1 .. COM9 or a device path such as /dev/ttyUSB0";
  return p;
}

}  // namespace tvu
