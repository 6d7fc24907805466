// The serial devices of a Linux system, from the kernel's own tables: the tty devices that belong
// to a piece of hardware (/sys/class/tty/NAME/device) and, for a USB adapter, what its USB device
// says of itself (product, maker, vendor and product numbers, serial number).
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <string>
#include <vector>

#include "cli/serial_devices.h"

namespace tvu {
namespace {

namespace fs = std::filesystem;

std::string Attribute(const fs::path& dir, const char* name) {
  std::ifstream in(dir / name);
  std::string value;
  std::getline(in, value);
  return value;
}

// The USB device above the tty's device, if it is on USB: the first directory upwards with an
// idVendor file.
fs::path UsbDeviceOf(const fs::path& tty_dir) {
  std::error_code ec;
  fs::path dir = fs::canonical(tty_dir / "device", ec);
  if (ec) return {};
  for (int up = 0; up < 4 && !dir.empty() && dir != dir.root_path(); ++up, dir = dir.parent_path()) {
    if (fs::exists(dir / "idVendor", ec)) return dir;
  }
  return {};
}

}  // namespace

void ListSerialDevices(std::ostream& out) {
  out << "Serial devices on this system:\n";
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/sys/class/tty", ec)) {
    const std::string name = entry.path().filename().string();
    if (fs::exists(entry.path() / "device", ec) && fs::exists("/dev/" + name, ec)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  if (names.empty()) {
    out << "  (none)\n";
    return;
  }
  for (const std::string& name : names) {
    out << "  " << std::left << std::setw(16) << ("/dev/" + name) << ' ' << name;
    const fs::path usb = UsbDeviceOf(fs::path("/sys/class/tty") / name);
    if (!usb.empty()) {
      const std::string product = Attribute(usb, "product");
      const std::string maker = Attribute(usb, "manufacturer");
      const std::string vendor = Attribute(usb, "idVendor");
      const std::string model = Attribute(usb, "idProduct");
      const std::string serial = Attribute(usb, "serial");
      if (!product.empty()) out << "  \"" << product << '"';
      if (!maker.empty()) out << "  " << maker;
      if (!vendor.empty() && !model.empty()) {
        std::string ids = vendor + ':' + model;
        std::transform(ids.begin(), ids.end(), ids.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        out << "  USB " << ids;
      }
      if (!serial.empty()) out << "  serial " << serial;
    }
    out << '\n';
  }
}

}  // namespace tvu
