// The serial devices of a Linux system, from the kernel's own tables (serial/ports/serial_device_info.h):
// each tty device that belongs to a piece of hardware, the names that stay when the adapter comes
// back under another number, and what stands between the user and the device.
#include <iomanip>
#include <string>

#include "cli/serial_devices.h"
#include "serial/ports/device_access.h"
#include "serial/ports/serial_device_info.h"
#include "serial/ports/serial_services.h"

namespace tvu {

void ListSerialDevices(std::ostream& out, const std::string& root) {
  out << "Serial devices on this system:\n";
  const std::vector<SerialDeviceInfo> devices = ListSerialDeviceInfo(root);
  if (devices.empty()) {
    out << "  (none)\n";
    return;
  }
  bool stable_names = false;
  for (const SerialDeviceInfo& d : devices) {
    stable_names = stable_names || !d.by_path.empty() || !d.by_id.empty();
    out << "  " << std::left << std::setw(16) << d.device << ' ' << d.name;
    if (!d.product.empty()) out << "  \"" << d.product << '"';
    if (!d.manufacturer.empty()) out << "  " << d.manufacturer;
    if (d.usb()) out << "  USB " << d.usb_id();
    if (!d.serial.empty()) out << "  serial " << d.serial;
    if (!d.driver.empty()) out << "  driver " << d.driver;
    if (!d.latency_timer.empty()) out << "  latency_timer " << d.latency_timer << " ms";
    if (d.console) out << "  the system's console (--port auto leaves it)";
    out << '\n';
    for (const std::string& name : d.by_path) out << "      slot:     " << name << '\n';
    for (const std::string& name : d.by_id) out << "      identity: " << name << '\n';
    const std::string node = (root.empty() || root == "/" ? std::string() : root) + d.device;
    if (const std::string access = DeviceAccessText(CheckDeviceAccess(node)); !access.empty()) {
      out << "      " << access << '\n';
    }
    for (const std::string& line : ServiceLines(d, root)) out << "      " << line << '\n';
  }
  if (stable_names) out << "--port takes the slot or identity names: the slot stays with the USB socket, the identity with the adapter.\n";
}

}  // namespace tvu
