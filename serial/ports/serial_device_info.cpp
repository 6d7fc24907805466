#include "serial/ports/serial_device_info.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace tvu {
namespace {

namespace fs = std::filesystem;

// `path` ("/dev/ttyUSB0") seen under `root`.
fs::path UnderRoot(const std::string& root, const std::string& path) {
  fs::path r(root.empty() ? "/" : root);
  // Joining an absolute path would replace the root altogether, so the leading slash is dropped
  // first.
  return r / fs::path(path).relative_path();
}

std::string Attribute(const fs::path& dir, const char* name) {
  std::ifstream in(dir / name);
  std::string value;
  // Takes the first line; a file that is missing or unreadable leaves the value empty.
  std::getline(in, value);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.pop_back();
  return value;
}

// The USB device above the tty's device: the first directory upwards with an idVendor file.
fs::path UsbDeviceOf(const fs::path& device_dir) {
  std::error_code ec;
  fs::path dir = device_dir;
  // The start directory itself is tried first. From .../1-1.2/1-1.2:1.0/ttyUSB0 the third try
  // reaches 1-1.2, which holds idVendor; five tries bound the climb for devices that are not on
  // USB.
  for (int up = 0; up < 5 && !dir.empty() && dir != dir.root_path(); ++up, dir = dir.parent_path()) {
    if (fs::exists(dir / "idVendor", ec)) return dir;
  }
  return {};
}

// The links of /dev/serial/by-path or /dev/serial/by-id that lead to `target` (under the root).
std::vector<std::string> LinksTo(const std::string& root, const char* folder, const fs::path& target) {
  std::vector<std::string> links;
  std::error_code ec;
  const std::string system_folder = std::string("/dev/serial/") + folder;
  for (const auto& entry : fs::directory_iterator(UnderRoot(root, system_folder), ec)) {
    std::error_code link_ec;
    // The target must already be canonical, as whole paths are compared. A dangling link sets
    // link_ec and is passed over.
    if (fs::canonical(entry.path(), link_ec) == target && !link_ec) {
      links.push_back(system_folder + "/" + entry.path().filename().string());
    }
  }
  std::sort(links.begin(), links.end());
  return links;
}

// The kernel's active consoles are listed in /sys/class/tty/console/active ("tty0 ttyS0"); older
// kernels have no "console" attribute on the serial port itself.
bool IsActiveConsole(const std::string& root, const std::string& name) {
  std::ifstream in(UnderRoot(root, "/sys/class/tty/console/active"));
  for (std::string word; in >> word;) {
    if (word == name) return true;
  }
  return false;
}

SerialDeviceInfo Describe(const std::string& root, const std::string& name) {
  SerialDeviceInfo info;
  info.name = name;
  info.device = "/dev/" + name;
  const fs::path tty = UnderRoot(root, "/sys/class/tty/" + name);
  info.dev_number = Attribute(tty, "dev");
  info.console = Attribute(tty, "console") == "Y" || IsActiveConsole(root, name);
  std::error_code ec;
  const fs::path node = fs::canonical(UnderRoot(root, info.device), ec);
  if (!ec) {
    info.by_path = LinksTo(root, "by-path", node);
    info.by_id = LinksTo(root, "by-id", node);
  }
  const fs::path device_dir = fs::canonical(tty / "device", ec);
  if (ec) return info;
  // Newer kernels put the serial core's own "port" and "ctrl" devices between the tty and the
  // hardware: the driver named is the first one above them.
  fs::path dir = device_dir;
  for (int up = 0; up < 3 && !dir.empty() && dir != dir.root_path(); ++up, dir = dir.parent_path()) {
    std::error_code driver_ec;
    const std::string driver = fs::read_symlink(dir / "driver", driver_ec).filename().string();
    if (driver_ec) break;
    info.driver = driver;
    if (driver != "port" && driver != "ctrl") break;
  }
  info.latency_timer = Attribute(device_dir, "latency_timer");
  const fs::path usb = UsbDeviceOf(device_dir);
  if (!usb.empty()) {
    info.vendor_id = Attribute(usb, "idVendor");
    info.product_id = Attribute(usb, "idProduct");
    info.product = Attribute(usb, "product");
    info.manufacturer = Attribute(usb, "manufacturer");
    info.serial = Attribute(usb, "serial");
  }
  return info;
}

}  // namespace

std::string SerialDeviceInfo::usb_id() const { return usb() ? vendor_id + ':' + product_id : std::string(); }

std::vector<SerialDeviceInfo> ListSerialDeviceInfo(const std::string& root) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(UnderRoot(root, "/sys/class/tty"), ec)) {
    const std::string name = entry.path().filename().string();
    std::error_code e;
    // Virtual terminals such as tty0 have no device link and drop out here, as do entries without
    // a node in /dev.
    if (fs::exists(entry.path() / "device", e) && fs::exists(UnderRoot(root, "/dev/" + name), e)) names.push_back(name);
  }
  // Directory order is not defined, so the names are sorted, by characters: ttyUSB10 comes before
  // ttyUSB2.
  std::sort(names.begin(), names.end());
  std::vector<SerialDeviceInfo> devices;
  for (const std::string& name : names) devices.push_back(Describe(root, name));
  return devices;
}

std::optional<SerialDeviceInfo> FindSerialDevice(const std::string& device, const std::string& root) {
  // A name such as COM1 is no path and would otherwise be looked up directly below the root.
  if (device.empty() || device.front() != '/') return std::nullopt;
  std::error_code ec;
  const fs::path node = fs::canonical(UnderRoot(root, device), ec);
  if (ec) return std::nullopt;
  const fs::path dev = fs::canonical(UnderRoot(root, "/dev"), ec);
  // With links resolved, the node must lie directly in /dev: a by-id link ending at /dev/ttyUSB0
  // passes, /dev/pts/3 does not.
  if (ec || node.parent_path() != dev) return std::nullopt;
  const std::string name = node.filename().string();
  if (!fs::exists(UnderRoot(root, "/sys/class/tty/" + name + "/device"), ec)) return std::nullopt;
  return Describe(root, name);
}

// Cuts the name from both ends. With "0:1.2:1.1-port1" after "-usb-", the leading "0:" goes, the
// dash splits off "port1", the colon splits off "1.1", and "1.2" remains: the label is
// "usb-1.2_1.1-port1".
std::string SlotLabel(const std::string& by_path) {
  const std::string name = fs::path(by_path).filename().string();
  const std::size_t usb = name.rfind("-usb-");
  std::string rest = usb == std::string::npos ? std::string() : name.substr(usb + 5);
  // "0:1.2:1.0-port0": a fixed 0, the hub ports down to the adapter, its interface, its port.
  if (rest.rfind("0:", 0) != 0) return name;
  rest = rest.substr(2);
  std::string port;
  if (const std::size_t dash = rest.find('-'); dash != std::string::npos) {
    port = rest.substr(dash + 1);
    rest = rest.substr(0, dash);
  }
  std::string iface;
  if (const std::size_t colon = rest.find(':'); colon != std::string::npos) {
    iface = rest.substr(colon + 1);
    rest = rest.substr(0, colon);
  }
  // With no hub port left there is no slot to name, so the file name is given as for any other
  // device.
  if (rest.empty()) return name;
  std::string label = "usb-" + rest;
  if (!iface.empty() && iface != "1.0") label += "_" + iface;
  if (!port.empty() && port != "port0") label += "-" + port;
  return label;
}

}  // namespace tvu
