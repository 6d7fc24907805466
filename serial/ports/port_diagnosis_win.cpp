// Why a COM port did not open on Windows: the opening's own report says it.
#include "serial/ports/port_diagnosis.h"

#include <windows.h>

#include <algorithm>

#include "base/natural_order.h"

namespace tvu {

// The driver's own open reports a missing or busy COM port here.
std::int16_t CheckDeviceBeforeOpen(const std::string&) { return 0; }

std::string LinkRefusal(const std::string&) { return {}; }

PortProblem DiagnoseOpenFailure(const std::string& device, const OpenAttempt& attempt) {
  PortProblem p;
  p.device = device;
  p.reason = attempt.reason;
  p.kind = attempt.permission_error ? PortProblemKind::Busy : PortProblemKind::Other;
  return p;
}

// The COM ports Windows knows: the registry's SERIALCOMM map (kernel device -> COMn), read only,
// in the order of their numbers.
std::vector<std::string> SerialDevicesPresent() {
  std::vector<std::string> ports;
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return ports;
  }
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD name_size = sizeof name;
    char data[256];
    DWORD data_size = sizeof data - 1;
    DWORD type = 0;
    if (::RegEnumValueA(key, i, name, &name_size, nullptr, &type, reinterpret_cast<BYTE*>(data), &data_size) !=
        ERROR_SUCCESS) {
      break;
    }
    if (type != REG_SZ) continue;
    data[data_size] = '\0';
    const std::string port(data);
    if (!port.empty() && std::find(ports.begin(), ports.end(), port) == ports.end()) ports.push_back(port);
  }
  ::RegCloseKey(key);
  std::sort(ports.begin(), ports.end(), NaturalLess);  // COM3 before COM12
  return ports;
}
std::vector<std::string> DeviceHolders(const std::string&) { return {}; }

}  // namespace tvu
