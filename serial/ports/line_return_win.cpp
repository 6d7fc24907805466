// On Windows a COM name stays with its adapter (the system gives each adapter, by its serial
// number or its USB slot, its own COM number), and nothing hands a freed COM number to another
// program's terminal: the port comes back under its own name.
#include "serial/ports/line_return.h"

namespace tvu {

DeviceTrace TraceDevice(const std::string& given, const std::string& device, const std::string&) {
  DeviceTrace t;
  t.given = given;
  t.device = device;
  return t;
}

LineReturn FindReturnedDevice(const DeviceTrace& lost) { return {lost.device, false, {}}; }

DeviceTrace RetraceReturned(const DeviceTrace& lost, const std::string& device) {
  DeviceTrace t = lost;
  t.device = device;
  return t;
}

}  // namespace tvu
