/*
 * Resolves COM numbers to devices and reads the ports file. An override held in this process is
 * looked up first, and only without one does the platform's own lookup fill the entry. The
 * overrides are one map shared by the whole process, and its users here take the same mutex.
 * Parsing collects problems beside the good entries, so one bad line does not cost the others.
 */
#include "serial/ports/port_map.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <map>
#include <mutex>

#include "base/file_error.h"
#include "base/own_file.h"
#include "base/platform_paths.h"
#include "serial/ports/port_map_platform.h"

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

}  // namespace

PortsFile ParsePortsFile(std::istream& in, const std::string& path) {
  PortsFile file;
  // Line number of the accepted entry for each COM number, kept for the duplicate message.
  std::map<int, int> first_line;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string text = Trim(line);
    if (text.empty() || text.front() == '#') continue;
    auto bad = [&](const std::string& why) {
      file.problems.push_back(path + ":" + std::to_string(number) + ": \"" + text + "\" " + why +
                              "; the line is ignored");
    };
    // Splitting at the first '=' leaves later ones in the device path; "COM3 = /dev/ttyUSB0" gives
    // 3 and "/dev/ttyUSB0".
    const auto eq = text.find('=');
    if (eq == std::string::npos) {
      bad("is not COMn=/dev/...");
      continue;
    }
    const std::string name = Trim(text.substr(0, eq));
    const std::string device = Trim(text.substr(eq + 1));
    const auto n = ComPortNumber(name);
    // The number parser accepts a minus sign, so "COM-1" arrives here as -1 and is turned away
    // along with COM0.
    if (!n || *n < 1) {
      bad("does not start with COM1 .. COM9");
      continue;
    }
    if (device.empty()) {
      bad("names no device");
      continue;
    }
    if (const auto it = first_line.find(*n); it != first_line.end()) {
      bad("gives COM" + std::to_string(*n) + " again (line " + std::to_string(it->second) + " counts)");
      continue;
    }
    first_line[*n] = number;
    file.devices[*n] = device;
  }
  return file;
}

PortsFile ReadPortsFile() {
  const std::string path = PortsFilePath();
  if (path.empty()) return {};
  // The map names the devices the program opens: a file another user could have put there or
  // changed is not read.
  try {
    // Reports refusal by throwing; it has to run before the file is opened.
    CheckOwnFile(path);
  } catch (const FileError& e) {
    PortsFile refused;
    refused.problems.push_back(std::string(e.what()) + "; the file is not read");
    return refused;
  }
  std::ifstream in(path);
  if (!in) return {};
  return ParsePortsFile(in, path);
}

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

std::string PortsFilePath() {
  const std::string dir = SettingsDirectory();
  // Without this test an empty directory would give "/ports" in the root directory.
  return dir.empty() ? std::string() : dir + "/ports";
}

std::optional<int> ComPortNumber(const std::string& name) {
  if (name.size() < 4) return std::nullopt;
  for (std::size_t i = 0; i < 3; ++i) {
    // The cast keeps toupper defined for bytes above 127, which may be negative as plain char.
    if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return std::nullopt;
  }
  int n = 0;
  const char* begin = name.data() + 3;
  const char* end = name.data() + name.size();
  const auto [ptr, ec] = std::from_chars(begin, end, n);
  // The digits must reach the end of the name and fit an int: "COM3x" and an overflowing number
  // give nothing, while "COM03" gives 3.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return n;
}

PortMapEntry ResolveComPort(int n) {
  PortMapEntry e;
  e.number = n;
  {
    // The lock's scope ends before the platform lookup, which therefore runs without the mutex.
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
