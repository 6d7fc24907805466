/*
 * Builds the termios driver for a line and later tells how long the adapter's latency timer holds
 * bytes back when the low-latency request was refused. With a virtual unit, both go to that unit
 * instead of the system's serial devices.
 */
#include <memory>
#include <string>

#include "cli/line_choice.h"
#include "cli/virtual_line.h"
#include "serial/ports/serial_device_info.h"
#include "serial/posix/posix_comm_driver.h"

namespace tvu {

// The low-latency handler captures its own shared_ptr, so the virtual unit cannot end while the
// driver still holds the handler.
std::unique_ptr<CommDriver> MakeOwnLineDriver(const LineChoice& line) {
  auto driver = std::make_unique<PosixCommDriver>();
  if (!line.port.device.empty()) driver->SetPortOverride(line.port.number, line.port.device);
  // The virtual unit's adapter takes the driver's low-latency request as a USB adapter's driver would.
  if (line.unit) driver->SetSerialIoctl(LowLatencyDriver([unit = line.unit] { return RequestVirtualLowLatency(unit); }));
  return driver;
}

int RefusedAdapterLatencyMs(const LineChoice& line, CommDriver& driver, std::string& setting) {
  auto* own = dynamic_cast<PosixCommDriver*>(&driver);
  // Returning here leaves `setting` untouched.
  if (own == nullptr || own->LowLatency()) return 0;
  if (line.unit) {
    setting = "--sim-adapter-latency-ms 1";
    return static_cast<int>(VirtualAdapterLatencyMs(line.unit));
  }
  const std::optional<int> ms = ReadLatencyTimerMs(own->OpenedPath());
  if (!ms) return 0;
  const std::optional<SerialDeviceInfo> info = FindSerialDevice(own->OpenedPath());
  const std::string name = info ? info->name : "ttyUSB0";
  setting = "echo 1 | sudo tee /sys/bus/usb-serial/devices/" + name + "/latency_timer";
  return *ms;
}

}  // namespace tvu
