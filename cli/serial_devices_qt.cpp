/*
 * Prints one line for each serial port that Qt reports, without opening any, and leaves out the
 * details Qt does not know.
 */
#include <QList>
#include <QSerialPortInfo>

#include <iomanip>
#include <sstream>
#include <string>

#include "cli/serial_devices.h"

namespace tvu {
namespace {

std::string Hex4(unsigned v) {
  std::ostringstream s;
  // The width holds for the next value only, but hex and the fill character stay set, so a stream
  // of its own keeps them away from the caller's. 0x403 gives "0403".
  s << std::uppercase << std::hex << std::setw(4) << std::setfill('0') << v;
  return s.str();
}

std::string Std(const QString& s) { return s.toStdString(); }

}  // namespace

void ListSerialDevices(std::ostream& out) {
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
    // The identity is shown only when both halves are known.
    if (p.hasVendorIdentifier() && p.hasProductIdentifier()) {
      out << "  USB " << Hex4(p.vendorIdentifier()) << ':' << Hex4(p.productIdentifier());
    }
    if (!p.serialNumber().isEmpty()) out << "  serial " << Std(p.serialNumber());
    out << '\n';
  }
}

}  // namespace tvu
