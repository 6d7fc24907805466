#include "serial/qt/port_map.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

#include "base/platform_paths.h"

namespace tvu {
namespace {

std::mutex& OverrideMutex() {
  static std::mutex m;
  return m;
}

std::map<int, std::string>& Overrides() {
  static std::map<int, std::string> overrides;
  return overrides;
}

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

#ifndef _WIN32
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
#endif

}  // namespace

const char* PortSourceName(PortSource source) {
  switch (source) {
    case PortSource::Override: return "override";
    case PortSource::Environment: return "environment";
    case PortSource::PortsFile: return "ports file";
    case PortSource::Default: return "default";
  }
  return "default";
}

void SetPortOverride(int n, std::string device) {
  const std::lock_guard lock(OverrideMutex());
  if (device.empty()) {
    Overrides().erase(n);
  } else {
    Overrides()[n] = std::move(device);
  }
}

void ClearPortOverrides() {
  const std::lock_guard lock(OverrideMutex());
  Overrides().clear();
}

std::string PortsFilePath() { return SettingsDirectory() + "/ports"; }

std::optional<int> ComPortNumber(const std::string& name) {
  if (name.size() < 4) return std::nullopt;
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return std::nullopt;
  }
  int n = 0;
  const char* begin = name.data() + 3;
  const char* end = name.data() + name.size();
  const auto [ptr, ec] = std::from_chars(begin, end, n);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return n;
}

PortMapEntry ResolveComPort(int n) {
  PortMapEntry e;
  e.number = n;
  {
    const std::lock_guard lock(OverrideMutex());
    if (const auto it = Overrides().find(n); it != Overrides().end()) {
      e.device = it->second;
      e.source = PortSource::Override;
      return e;
    }
  }
#ifdef _WIN32
  if (n >= 1) e.device = "COM" + std::to_string(n);
  return e;
#else
  const std::string var = "TVUFLASH_COM" + std::to_string(n);
  if (const char* env = std::getenv(var.c_str()); env != nullptr && *env != '\0') {
    e.device = env;
    e.source = PortSource::Environment;
    e.origin = var;
    return e;
  }
  const std::string file = PortsFilePath();
  if (auto device = FromPortsFile(n, file)) {
    e.device = std::move(*device);
    e.source = PortSource::PortsFile;
    e.origin = file;
    return e;
  }
  // No number below 1 names a device.
  if (n >= 1) e.device = "/dev/ttyS" + std::to_string(n - 1);
  return e;
#endif
}

std::vector<PortMapEntry> ComPortMap() {
  std::vector<PortMapEntry> map;
  for (int n = 1; n <= 9; ++n) map.push_back(ResolveComPort(n));
  return map;
}

}  // namespace tvu
