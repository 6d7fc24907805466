#pragma once
// The first part of `tvuflash ports`: the serial devices the system reports, looked up without
// opening any (serial_devices_qt.cpp; in the build without Qt serial_devices_own_win.cpp, the
// registry's SERIALCOMM map, and serial_devices_own_posix.cpp, the kernel's tty devices).
#include <ostream>

namespace tvu {

void ListSerialDevices(std::ostream& out);

}  // namespace tvu
