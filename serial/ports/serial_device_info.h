#pragma once
// What the system knows of a serial device without opening it: the stable names udev gives it
// (/dev/serial/by-path/..., the USB slot it is plugged into; /dev/serial/by-id/..., the adapter's
// own identity), the USB adapter's vendor:product and serial number, the kernel driver and the
// adapter's latency timer. Read from the kernel's tables under a root directory ("/" on a running
// system; a fake /sys and /dev tree in the tests), so nothing here touches the device itself.
#include <optional>
#include <string>
#include <vector>

namespace tvu {

struct SerialDeviceInfo {
  std::string name;                  // "ttyUSB0"
  std::string device;                // "/dev/ttyUSB0", as the system names it (without the root)
  std::vector<std::string> by_path;  // "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.2:1.0-port0"
  std::vector<std::string> by_id;    // "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0"
  std::string vendor_id;             // "0403" (empty: not on USB)
  std::string product_id;            // "6001"
  std::string product;               // "FT232R USB UART"
  std::string manufacturer;          // "FTDI"
  std::string serial;                // the USB serial number: "A10K1234"
  std::string driver;                // "ftdi_sio", "cp210x", "serial8250"
  std::string latency_timer;         // the adapter's timer in ms ("16"); empty where it has none
  std::string dev_number;            // "188:0", the device's major:minor
  bool console = false;              // the kernel's console is on it (console=ttyS0): no port for units
  bool usb() const { return !vendor_id.empty(); }
  // "0403:6001", or empty when not on USB.
  std::string usb_id() const;
};

// The kernel's tty devices that belong to a piece of hardware and have a device node, by name.
std::vector<SerialDeviceInfo> ListSerialDeviceInfo(const std::string& root = "/");

// The device a port path reaches ("/dev/ttyUSB0", or one of its by-path/by-id links), when it is
// one of the system's serial devices.
std::optional<SerialDeviceInfo> FindSerialDevice(const std::string& device, const std::string& root = "/");

// The name a station gives the port in the USB slot of a by-path name: "usb-1.2" for
// ".../pci-0000:00:14.0-usb-0:1.2:1.0-port0"; the interface and port follow where they are not the
// first ("usb-1.2_1.1", "usb-1.2-port1"). A name that is not a USB slot gives its file name.
std::string SlotLabel(const std::string& by_path);

}  // namespace tvu
