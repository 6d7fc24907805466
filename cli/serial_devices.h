#pragma once
// The first part of `tvuflash ports`: the serial devices the system reports, looked up without
// opening any (serial_devices_own_win.cpp: the registry's SERIALCOMM map;
// serial_devices_own_posix.cpp: the kernel's tty devices with their stable names, USB identity,
// driver, latency timer, whether this user can open them and which services may take them).
#include <ostream>
#include <string>

namespace tvu {

// `root` is the directory the system's /sys, /dev, /proc and /run are read under ("/").
void ListSerialDevices(std::ostream& out, const std::string& root = "/");

}  // namespace tvu
