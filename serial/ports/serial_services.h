#pragma once
// Desktop services of a Linux system that open serial devices on their own: ModemManager probes
// every new serial device for a modem (it sends AT commands into the unit's line and holds the
// port for seconds), brltty takes USB adapters whose vendor:product its braille display drivers
// also use. Both are found from the system's files under a root directory ("/" on a running
// system): the running processes (/proc/N/comm), udev's data (/run/udev/data) and rules.
#include <string>
#include <vector>

#include "serial/ports/port_problem.h"
#include "serial/ports/serial_device_info.h"

namespace tvu {

// True when a process of that name runs (/proc/N/comm under the root).
bool ProcessRunning(const std::string& root, const std::string& comm);

// ModemManager runs and nothing tells it to leave the device alone.
bool ModemManagerMayProbe(const SerialDeviceInfo& device, const std::string& root = "/");
// brltty's udev rule is installed, not masked, and names the adapter's vendor:product.
bool BrlttyClaims(const std::string& vendor_id, const std::string& product_id, const std::string& root = "/");

// What may take the device, and how to stop it; empty when nothing does.
std::vector<std::string> ServiceLines(const SerialDeviceInfo& device, const std::string& root = "/");

// For a device that is not there: the USB devices brltty claims (they lose their tty to it as
// they are plugged in), with how to stop it; empty when none.
std::vector<std::string> BrlttyTakenLines(const std::string& root = "/");

// The service lines for a port that did not open: brltty for a device that is not there, the
// device's own services for one that is busy or refused for another reason.
std::vector<std::string> ServicesForProblem(const PortProblem& problem, const std::string& root = "/");

}  // namespace tvu
