#pragma once
// A USB-serial adapter that drops off the bus may come back under another name (ttyUSB0, then
// ttyUSB1); its /dev/serial/by-id name, made from its maker, model and serial number, stays. A
// port lost in the middle of an upload is looked for again under that name.
#include <string>

namespace tvu {

// The /dev/serial/by-id link that leads to `device` now (the full path of the link), or empty
// when none does (no such folder on this system, a device without one). `root` is the file
// system's root ("/"), a folder of its own in tests; the path returned lies under it.
std::string SerialIdentityOf(const std::string& device, const std::string& root = "/");

// The device `identity` (a link SerialIdentityOf gave) leads to now; empty when it is gone.
std::string DeviceOfIdentity(const std::string& identity);

}  // namespace tvu
