#include "cli/port_choice.h"

#include <cctype>
#include <filesystem>
#include <optional>

#include "base/platform_paths.h"
#include "serial/ports/port_map.h"

namespace tvu {

namespace {

// "COMn" (any case) with n from 1 to 256, the numbers Windows gives its COM ports.
std::optional<int> ComNumber(const std::string& text) {
  if (text.size() < 4 || text.size() > 6) return std::nullopt;
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != "COM"[i]) return std::nullopt;
  }
  if (text[3] == '0') return std::nullopt;
  int n = 0;
  for (std::size_t i = 3; i < text.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) return std::nullopt;
    n = n * 10 + (text[i] - '0');
  }
  if (n < 1 || n > kHighestComPort) return std::nullopt;
  return n;
}

}  // namespace

PortChoice ParsePortArgument(const std::string& text) {
  PortChoice p;
  if (const auto n = ComNumber(text)) {
    if (*n <= 9) {
      p.number = *n;  // an entry of the window's port box
    } else {
      // USB adapters on Windows often get COM10 and above, which the window's port box does not
      // list: reached through COM1, as a device path is.
      p.number = 1;
      p.device = ResolveComPort(*n).device;
    }
    return p;
  }
  // A name of a file in the start directory ("unit", a virtual unit's link made there) is a path
  // as "./unit" is; a bare name that is no file there stays refused, so that a mistyped COM port
  // is not taken for a device.
  std::error_code ec;
  const bool here = !text.empty() && std::filesystem::exists(std::filesystem::symlink_status(FromStartDirectory(text), ec));
  if (here || text.find('/') != std::string::npos || text.find('\\') != std::string::npos) {
    // The file chooser changes the working directory before the port opens: a relative path
    // is taken against the directory the command was started in.
    p.number = 1;
    p.device = FromStartDirectory(text);
    return p;
  }
  p.error = "'" + text + "' is not a port: " + PortFormsHint();
  return p;
}

}  // namespace tvu
