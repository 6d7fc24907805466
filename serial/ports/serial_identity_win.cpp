// Windows keeps a COM port's number for the adapter itself: there is no other name to look for.
#include "serial/ports/serial_identity.h"

namespace tvu {

std::string SerialIdentityOf(const std::string&, const std::string&) { return {}; }

std::string DeviceOfIdentity(const std::string&) { return {}; }

}  // namespace tvu
