#include "cli/ports_command.h"

#include <QList>
#include <QSerialPortInfo>

#include <iomanip>
#include <sstream>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "serial/qt/port_map.h"

namespace tvu {
namespace {

std::string Hex4(unsigned v) {
  std::ostringstream s;
  s << std::uppercase << std::hex << std::setw(4) << std::setfill('0') << v;
  return s.str();
}

std::string Std(const QString& s) { return s.toStdString(); }

// Whether a mapped device is there at all; looked up by name only, never opened.
bool DevicePresent(const std::string& device) {
#ifdef _WIN32
  (void)device;
  return true;
#else
  if (device.empty()) return false;
  const std::string path = device.front() == '/' ? device : "/dev/" + device;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
#endif
}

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
#ifndef _WIN32
  out << "Set TVUFLASH_COMn=/dev/... or a line COMn=/dev/... in " << PortsFilePath() << " to change it.\n";
#endif
}

}  // namespace

int RunPortsCommand(std::ostream& out) {
  ListDevices(out);
  out << '\n';
  ListMap(out);
  return 0;
}

}  // namespace tvu
