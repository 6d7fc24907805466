#pragma once
// A fake /sys, /dev, /proc and /run tree in a temporary directory, laid out as the kernel and udev
// make them: /sys/class/tty/NAME is a relative link into /sys/devices, the port's device has a
// driver link, the USB device above it its id files, /dev/serial/by-path and by-id hold relative
// links to the node. The code under test reads it through its root-directory argument.
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace tvu::testing {

class FakeSystemTree {
 public:
  explicit FakeSystemTree(const std::string& tag) {
    root_ = std::filesystem::temp_directory_path() / ("tvu-fakesys-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~FakeSystemTree() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  FakeSystemTree(const FakeSystemTree&) = delete;
  FakeSystemTree& operator=(const FakeSystemTree&) = delete;

  std::string root() const { return root_.string(); }
  std::filesystem::path path(const std::string& system_path) const {
    return root_ / std::filesystem::path(system_path).relative_path();
  }

  void Write(const std::string& system_path, const std::string& text) const {
    std::filesystem::create_directories(path(system_path).parent_path());
    std::ofstream(path(system_path)) << text;
  }
  void Link(const std::string& system_path, const std::string& target) const {
    std::filesystem::create_directories(path(system_path).parent_path());
    std::filesystem::remove(path(system_path));
    std::filesystem::create_directory_symlink(target, path(system_path));
  }
  void FileLink(const std::string& system_path, const std::string& target) const {
    std::filesystem::create_directories(path(system_path).parent_path());
    std::filesystem::remove(path(system_path));
    std::filesystem::create_symlink(target, path(system_path));
  }

  // A USB adapter ttyUSBn on hub port `usb_port` ("2" or "1.4") of bus 1, with the udev links.
  void AddUsbAdapter(int n, const std::string& usb_port, const std::string& vendor, const std::string& product,
                     const std::string& serial, const std::string& driver, const std::string& latency = "16") const {
    const std::string name = "ttyUSB" + std::to_string(n);
    const std::string usb = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-" + usb_port;
    const std::string port = usb + "/1-" + usb_port + ":1.0/" + name;
    Write(usb + "/idVendor", vendor + "\n");
    Write(usb + "/idProduct", product + "\n");
    Write(usb + "/product", "USB Serial\n");
    Write(usb + "/manufacturer", "Maker\n");
    if (!serial.empty()) Write(usb + "/serial", serial + "\n");
    if (!latency.empty()) Write(port + "/latency_timer", latency + "\n");
    Write("/sys/bus/usb-serial/drivers/" + driver + "/.keep", "");
    Write(port + "/tty/" + name + "/dev", "188:" + std::to_string(n) + "\n");
    // device -> the usb-serial port; driver relative from there, as sysfs writes them.
    Link(port + "/tty/" + name + "/device", "../../../" + name);
    Link(port + "/driver", "../../../../../../../bus/usb-serial/drivers/" + driver);
    Link("/sys/bus/usb/devices/1-" + usb_port, "../../../devices/pci0000:00/0000:00:14.0/usb1/1-" + usb_port);
    Link("/sys/class/tty/" + name, "../../devices/pci0000:00/0000:00:14.0/usb1/1-" + usb_port + "/1-" + usb_port +
                                       ":1.0/" + name + "/tty/" + name);
    Write("/dev/" + name, "");
    FileLink("/dev/serial/by-path/pci-0000:00:14.0-usb-0:" + usb_port + ":1.0-port0", "../../" + name);
    if (!serial.empty()) FileLink("/dev/serial/by-id/usb-Maker_USB_Serial_" + serial + "-if00-port0", "../../" + name);
  }

  // Unplugs adapter n (its sysfs and device node go, its links with them).
  void Unplug(int n) const {
    const std::string name = "ttyUSB" + std::to_string(n);
    std::filesystem::remove(path("/sys/class/tty/" + name));
    std::filesystem::remove(path("/dev/" + name));
    for (const char* folder : {"/dev/serial/by-path", "/dev/serial/by-id"}) {
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(path(folder), ec)) {
        std::error_code link_ec;
        if (!std::filesystem::exists(e.path(), link_ec)) std::filesystem::remove(e.path());
      }
    }
  }

  // A built-in port ttySn on the platform's UART, below the serial core's "ctrl" and "port"
  // devices as newer kernels make them.
  void AddPlatformPort(int n) const {
    const std::string name = "ttyS" + std::to_string(n);
    const std::string uart = "/sys/devices/platform/serial8250";
    const std::string ctrl = uart + "/serial8250:0";
    const std::string port = ctrl + "/serial8250:0." + std::to_string(n);
    const std::string dev = port + "/tty/" + name;
    Write("/sys/bus/platform/drivers/serial8250/.keep", "");
    Write("/sys/bus/serial-base/drivers/port/.keep", "");
    Write("/sys/bus/serial-base/drivers/ctrl/.keep", "");
    Write(dev + "/dev", "4:" + std::to_string(64 + n) + "\n");
    Link(uart + "/driver", "../../../bus/platform/drivers/serial8250");
    Link(ctrl + "/driver", "../../../../bus/serial-base/drivers/ctrl");
    Link(port + "/driver", "../../../../../bus/serial-base/drivers/port");
    Link(dev + "/device", "../../../serial8250:0." + std::to_string(n));
    Link("/sys/class/tty/" + name, "../.." + dev.substr(4));
    Write("/dev/" + name, "");
  }

  void AddProcess(int pid, const std::string& comm) const { Write("/proc/" + std::to_string(pid) + "/comm", comm + "\n"); }

 private:
  std::filesystem::path root_;
};

}  // namespace tvu::testing
