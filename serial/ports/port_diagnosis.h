#pragma once
// Why a device did not open, found out from the system, for the report's words; one file per
// platform (port_diagnosis_posix.cpp, port_diagnosis_win.cpp). No Qt: the Qt driver of the window
// and the command line's own drivers share it.
#include <cstdint>
#include <string>
#include <vector>

#include "serial/ports/port_problem.h"

namespace tvu {

// Before a driver opens `device`: 0 when it may try, else the driver's code for a device that
// is not there (IE_HARDWARE) or that the user may not use (IE_DEFAULT), which is also the code
// for a path through a link another user could have planted (LinkRefusal).
std::int16_t CheckDeviceBeforeOpen(const std::string& device);

// Why `device` is not opened through the links on its way (CheckLinksToDevice in
// base/own_file.h): a link another user planted, or could replace, leads wherever that user
// wants, and the program would write firmware into it. Empty when it may be opened. Every
// driver asks at every opening, the window's and the command line's; always empty on Windows,
// where a port is a name, not a path.
std::string LinkRefusal(const std::string& device);

// How an opening of `device` went wrong.
struct OpenAttempt {
  bool permission_error = false;     // the opening said "permission" (QSerialPort's word for busy too)
  bool held_elsewhere = false;       // another opening holds the device's lock
  std::string reason;                // the system's (or QSerialPort's) error text
};
PortProblem DiagnoseOpenFailure(const std::string& device, const OpenAttempt& attempt);

// The processes that have `device` open ("1234 minicom"), as far as the system lets this user see.
std::vector<std::string> DeviceHolders(const std::string& device);

}  // namespace tvu
