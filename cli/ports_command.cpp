#include "cli/ports_command.h"

#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <string>

#include "app/data_dir.h"
#include "app/installed_program.h"
#include "base/platform_paths.h"
#include "cli/ports_platform.h"
#include "cli/serial_devices.h"
#include "serial/ports/port_map.h"
#include "serial/ports/port_problem.h"

namespace tvu {
namespace {

// COM1 to COM9, then every higher COMn the system lists (a USB adapter is often COM10 or above).
std::vector<PortMapEntry> MapToList() {
  std::vector<PortMapEntry> map = ComPortMap();
  std::vector<int> higher;
  for (const std::string& name : SerialDevicesPresent()) {
    const std::optional<int> n = ComPortNumber(name);
    if (n && *n > 9 && std::find(higher.begin(), higher.end(), *n) == higher.end()) higher.push_back(*n);
  }
  std::sort(higher.begin(), higher.end());
  for (int n : higher) map.push_back(ResolveComPort(n));
  return map;
}

void ListMap(std::ostream& out) {
  out << "COM port map:\n";
  for (const PortMapEntry& e : MapToList()) {
    out << "  COM" << e.number << "  " << std::left << std::setw(16) << (e.device.empty() ? "-" : e.device)
        << ' ' << PortSourceName(e.source);
    if (!e.origin.empty()) out << ' ' << e.origin;
    if (!DevicePresent(e.device)) out << "  (not present)";
    out << '\n';
  }
  PrintMapHint(out);
  for (const std::string& problem : ReadPortsFile().problems) out << "  " << problem << '\n';
}

// Where the program keeps its files, and why there.
void ListDirectories(std::ostream& out, const std::string& program_path) {
  const std::string program_dir = DirectoryPart(program_path);
  const std::string data_dir = ResolveDataDir("", program_dir);
  out << "Data directory (commsUP.txt, Capture.txt): " << data_dir;
  // The variable is tested before the directories are compared, so a directory it names is
  // credited to it even when that is the program's own.
  if (!EnvironmentText("TVUFLASH_DATA_DIR").empty()) {
    out << "  (TVUFLASH_DATA_DIR)";
  } else if (data_dir == program_dir) {
    out << "  (the program's own directory: not installed)";
  } else {
    out << "  (per-user" << (IsInstalledProgramDir(program_dir) ? ", the program is installed" : "") << ')';
  }
  const std::string settings = SettingsDirectory();
  out << '\n' << "Settings directory (ports, TVUflash.set): "
      << (settings.empty() ? std::string("none (no usable home directory)") : settings) << '\n';
}

}  // namespace

int RunPortsCommand(std::ostream& out) { return RunPortsCommandAt(out, "/"); }

int RunPortsCommandAt(std::ostream& out, const std::string& root) {
  ListSerialDevices(out, root);
  out << '\n';
  ListMap(out);
  return 0;
}

int RunPortsCommand(std::ostream& out, const std::string& program_path) {
  RunPortsCommand(out);
  out << '\n';
  ListDirectories(out, program_path);
  return 0;
}

}  // namespace tvu
