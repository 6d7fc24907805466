#pragma once
// Why a port did not open, in words the operator can act on. The driver records it at every
// failed OpenComm; the front ends show its lines after the window logic's own report
// ("Port did not open on Com 1 at 38400 baud").
#include <string>
#include <vector>

namespace tvu {

enum class PortProblemKind {
  None,              // the last opening worked (or none was tried)
  NoDevice,          // the port name maps to no device at all
  Missing,           // the device is not there
  NotSerial,         // the name exists but is no serial device (a file, a directory, /dev/null)
  PermissionDenied,  // the user may not use the device
  Busy,              // another program (or another port of this one) holds the device
  Other,             // the system refused for another reason
};

struct PortProblem {
  PortProblemKind kind = PortProblemKind::None;
  std::string port_name;               // as asked for: "COM1"
  std::string device;                  // the device path tried; empty for NoDevice
  std::string reason;                  // the system's own words ("No such file or directory")
  std::string what_it_is;              // NotSerial: "a regular file", "a directory", ...
  std::string group;                   // PermissionDenied: the group whose members may use it
  std::string owner_and_mode;          // PermissionDenied: "owner root, group tty, mode 0620"
  std::vector<std::string> holders;    // Busy: "1234 (tvuflash-gui)", as far as the system tells
  std::vector<std::string> present;    // Missing: the serial devices the system has
  std::vector<std::string> services;   // a desktop service that takes the port, and how to stop it
  std::vector<std::string> ports_file_problems;  // bad lines of the ports file, with their numbers
};

// The lines to show, first the device and the reason, then what to do.
std::vector<std::string> PortProblemLines(const PortProblem& problem);

// The serial devices the system has (their paths), as `tvuflash ports` lists them.
std::vector<std::string> SerialDevicesPresent();

}  // namespace tvu
