/*
 * Makes one distinct label per port, in the order given. Each text is parsed and checked for
 * repetition, then named after its COM number, its slot or its file name, and numbered if that
 * name is taken. The first bad text ends the work with an error and no labels.
 */
#include "cli/station/port_labels.h"

#include <cctype>
#include <set>

#include "cli/port_choice.h"
#include "serial/ports/serial_device_info.h"

namespace tvu {
namespace {

// A directory name that is safe everywhere: letters, digits, '.', '-' and '_'.
std::string SafeName(const std::string& text) {
  std::string name;
  for (const char ch : text) {
    const auto u = static_cast<unsigned char>(ch);
    name.push_back(std::isalnum(u) != 0 || ch == '.' || ch == '-' || ch == '_' ? ch : '_');
  }
  // An empty name, "." or ".." could not serve as a directory of its own.
  if (name.empty() || name.find_first_not_of('.') == std::string::npos) name = "port";
  return name;
}

// Slashes at the end are dropped first, so "/dev/ttyUSB0/" gives "ttyUSB0"; a lone "/" gives an
// empty part, which SafeName turns into "port".
std::string FileNamePart(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  const std::size_t cut = p.find_last_of("/\\");
  return cut == std::string::npos ? p : p.substr(cut + 1);
}

}  // namespace

std::vector<std::string> PortLabels(const std::vector<std::string>& ports, std::string& error, const std::string& root) {
  std::vector<std::string> labels;
  std::set<std::string> seen_ports, used;
  for (const std::string& text : ports) {
    const PortChoice port = ParsePortArgument(text);
    if (!port.error.empty()) {
      error = port.error;
      return {};
    }
    const std::string identity = port.device.empty() ? "COM" + std::to_string(port.number) : port.device;
    // Compares the ports themselves, not their labels: two devices may share a file name and are
    // then numbered below.
    if (!seen_ports.insert(identity).second) {
      error = "'" + text + "' is given twice: each port takes one unit at a time";
      return {};
    }
    std::string base = port.device.empty() ? identity : SafeName(FileNamePart(port.device));
    if (!port.device.empty()) {
      // The slot's name is preferred where the system knows one; otherwise the file name stands.
      if (const auto info = FindSerialDevice(port.device, root); info && !info->by_path.empty()) {
        base = SafeName(SlotLabel(info->by_path.front()));
      }
    }
    std::string label = base;
    // Tries numbers until one is free: with "unit" and "unit-2" taken, another "unit" becomes
    // "unit-3".
    for (int k = 2; !used.insert(label).second; ++k) label = base + "-" + std::to_string(k);
    labels.push_back(label);
  }
  return labels;
}

std::vector<std::string> VirtualUnitLabels(int n) {
  std::vector<std::string> labels;
  for (int i = 1; i <= n; ++i) labels.push_back("sim" + std::to_string(i));
  return labels;
}

}  // namespace tvu
