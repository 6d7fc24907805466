// Why a COM port did not open on Windows: the opening's own report says it.
#include "serial/ports/port_diagnosis.h"

namespace tvu {

// The driver's own open reports a missing or busy COM port here.
std::int16_t CheckDeviceBeforeOpen(const std::string&) { return 0; }

PortProblem DiagnoseOpenFailure(const std::string& device, const OpenAttempt& attempt) {
  PortProblem p;
  p.device = device;
  p.reason = attempt.reason;
  p.kind = attempt.permission_error ? PortProblemKind::Busy : PortProblemKind::Other;
  return p;
}

// A missing COM port is reported by its opening, never as "not there", so no list is asked for.
std::vector<std::string> SerialDevicesPresent() { return {}; }
std::vector<std::string> DeviceHolders(const std::string&) { return {}; }

}  // namespace tvu
