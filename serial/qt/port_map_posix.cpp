#include <cstdlib>
#include <fstream>

#include "serial/qt/port_map_platform.h"

namespace tvu {
namespace {

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// The first line "COMn=device" for n in the ports file; blank lines and lines starting with '#'
// are skipped.
std::optional<std::string> FromPortsFile(int n, const std::string& path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line.front() == '#') continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const auto number = ComPortNumber(Trim(line.substr(0, eq)));
    const std::string device = Trim(line.substr(eq + 1));
    if (number == n && !device.empty()) return device;
  }
  return std::nullopt;
}

}  // namespace

// The environment variable TVUFLASH_COMn, then the ports file, then /dev/ttyS(n-1).
void SystemComPort(int n, PortMapEntry& e) {
  const std::string var = "TVUFLASH_COM" + std::to_string(n);
  if (const char* env = std::getenv(var.c_str()); env != nullptr && *env != '\0') {
    e.device = env;
    e.source = PortSource::Environment;
    e.origin = var;
    return;
  }
  const std::string file = PortsFilePath();
  if (auto device = FromPortsFile(n, file)) {
    e.device = std::move(*device);
    e.source = PortSource::PortsFile;
    e.origin = file;
    return;
  }
  // No number below 1 names a device.
  if (n >= 1) e.device = "/dev/ttyS" + std::to_string(n - 1);
}

}  // namespace tvu
