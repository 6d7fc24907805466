#include "cli/ports_command.h"

#include <iomanip>
#include <string>

#include "cli/ports_platform.h"
#include "cli/serial_devices.h"
#include "serial/qt/port_map.h"

namespace tvu {
namespace {

void ListMap(std::ostream& out) {
  out << "COM port map:\n";
  for (const PortMapEntry& e : ComPortMap()) {
    out << "  COM" << e.number << "  " << std::left << std::setw(16) << (e.device.empty() ? "-" : e.device)
        << ' ' << PortSourceName(e.source);
    if (!e.origin.empty()) out << ' ' << e.origin;
    if (!DevicePresent(e.device)) out << "  (not present)";
    out << '\n';
  }
  PrintMapHint(out);
}

}  // namespace

int RunPortsCommand(std::ostream& out) {
  ListSerialDevices(out);
  out << '\n';
  ListMap(out);
  return 0;
}

}  // namespace tvu
