#pragma once
// What the host driver asks of the operating system beyond QSerialPort; one file per platform
// (qt_comm_platform_posix.cpp, qt_comm_platform_win.cpp), chosen by the build.
#include <cstdint>
#include <string>

#include "serial/ports/port_diagnosis.h"

class QSerialPort;

namespace tvu {

// Takes the device of the just opened `port` for this program alone, whatever name it was
// opened under (a symbolic link, another spelling of the path): false when another opening
// holds it already. The hold ends when the port is closed.
bool HoldDeviceExclusively(const QSerialPort& port);

// True when the open `port` no longer leads to a device: the adapter was unplugged or the far
// side of a pseudo-terminal closed (the line hung up). A platform whose QSerialPort reports such
// a loss as a resource error on its own may always say false.
bool LineHungUp(const QSerialPort& port);

}  // namespace tvu
