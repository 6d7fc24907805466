#include "cli/ports_command.h"

#include <QList>
#include <QSerialPortInfo>

#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <string>

#include "app/data_dir.h"
#include "app/installed_program.h"
#include "base/platform_paths.h"
#include "cli/ports_platform.h"
#include "serial/qt/port_map.h"

namespace tvu {
namespace {

std::string Hex4(unsigned v) {
  std::ostringstream s;
  s << std::uppercase << std::hex << std::setw(4) << std::setfill('0') << v;
  return s.str();
}

std::string Std(const QString& s) { return s.toStdString(); }

void ListDevices(std::ostream& out) {
  out << "Serial devices on this system:\n";
  const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
  if (ports.isEmpty()) {
    out << "  (none)\n";
    return;
  }
  for (const QSerialPortInfo& p : ports) {
    out << "  " << std::left << std::setw(16) << Std(p.systemLocation()) << ' ' << Std(p.portName());
    if (!p.description().isEmpty()) out << "  \"" << Std(p.description()) << '"';
    if (!p.manufacturer().isEmpty()) out << "  " << Std(p.manufacturer());
    if (p.hasVendorIdentifier() && p.hasProductIdentifier()) {
      out << "  USB " << Hex4(p.vendorIdentifier()) << ':' << Hex4(p.productIdentifier());
    }
    if (!p.serialNumber().isEmpty()) out << "  serial " << Std(p.serialNumber());
    out << '\n';
  }
}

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
  for (const std::string& problem : ReadPortsFile().problems) out << "  " << problem << '\n';
}

// Where the program keeps its files, and why there.
void ListDirectories(std::ostream& out, const std::string& program_path) {
  const std::string program_dir = DirectoryPart(program_path);
  const std::string data_dir = ResolveDataDir("", program_dir);
  out << "Data directory (commsUP.txt, Capture.txt): " << data_dir;
  if (std::getenv("TVUFLASH_DATA_DIR") != nullptr && *std::getenv("TVUFLASH_DATA_DIR") != '\0') {
    out << "  (TVUFLASH_DATA_DIR)";
  } else if (data_dir == program_dir) {
    out << "  (the program's own directory: not installed)";
  } else {
    out << "  (per-user" << (IsInstalledProgramDir(program_dir) ? ", the program is installed" : "") << ')';
  }
  out << '\n' << "Settings directory (ports, TVUflash.set): " << SettingsDirectory() << '\n';
}

}  // namespace

int RunPortsCommand(std::ostream& out) {
  ListDevices(out);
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
