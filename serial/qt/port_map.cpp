/*
 * Turns a port number into a device: an override set in this process wins, otherwise SystemComPort
 * looks the number up. The overrides sit in one map shared by the whole process, and every access
 * to it here holds the same mutex. Nothing is cached, so a changed override counts from the next
 * lookup.
 */
#include "serial/qt/port_map.h"

#include <cctype>
#include <charconv>
#include <map>
#include <mutex>

#include "base/platform_paths.h"
#include "serial/qt/port_map_platform.h"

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
  // The rest must be a whole number that fits an int: "com12" gives 12, "COM1x" stops at the x and
  // is refused, and "COM-1" passes as -1.
  const auto [ptr, ec] = std::from_chars(begin, end, n);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return n;
}

PortMapEntry ResolveComPort(int n) {
  PortMapEntry e;
  e.number = n;
  {
    // The lock ends with this block, so the system lookup below runs without holding it.
    const std::lock_guard lock(OverrideMutex());
    if (const auto it = Overrides().find(n); it != Overrides().end()) {
      e.device = it->second;
      e.source = PortSource::Override;
      return e;
    }
  }
  SystemComPort(n, e);
  return e;
}

std::vector<PortMapEntry> ComPortMap() {
  std::vector<PortMapEntry> map;
  for (int n = 1; n <= 9; ++n) map.push_back(ResolveComPort(n));
  return map;
}

}  // namespace tvu
