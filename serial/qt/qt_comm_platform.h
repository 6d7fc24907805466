#pragma once
// What the host driver asks of the operating system beyond QSerialPort; one file per platform
// (qt_comm_platform_posix.cpp, qt_comm_platform_win.cpp), chosen by the build.
#include <cstdint>
#include <string>

#include "serial/qt/port_problem.h"

class QSerialPort;

namespace tvu {

// Before QSerialPort opens `device`: 0 when it may try, else the driver's code for a device that
// is not there (IE_HARDWARE) or that the user may not use (IE_DEFAULT).
std::int16_t CheckDeviceBeforeOpen(const std::string& device);

// Takes the device of the just opened `port` for this program alone, whatever name it was
// opened under (a symbolic link, another spelling of the path): false when another opening
// holds it already. The hold ends when the port is closed.
bool HoldDeviceExclusively(const QSerialPort& port);

// How an opening of `device` went wrong, for the words of the report.
struct OpenAttempt {
  bool permission_error = false;     // QSerialPort said "permission" (also its word for busy)
  bool held_elsewhere = false;       // HoldDeviceExclusively said no
  std::string reason;                // QSerialPort's error text
};
PortProblem DiagnoseOpenFailure(const std::string& device, const OpenAttempt& attempt);

// True when the open `port` no longer leads to a device: the adapter was unplugged or the far
// side of a pseudo-terminal closed (the line hung up). A platform whose QSerialPort reports such
// a loss as a resource error on its own may always say false.
bool LineHungUp(const QSerialPort& port);

}  // namespace tvu
