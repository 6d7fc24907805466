#include "serial/ports/device_access.h"

namespace tvu {

// Windows tells who may use a COM port only by opening it.
DeviceAccess CheckDeviceAccess(const std::string&, unsigned, const std::vector<unsigned>&) { return {}; }
DeviceAccess CheckDeviceAccess(const std::string&) { return {}; }

}  // namespace tvu
