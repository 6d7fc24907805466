#include "serial/qt/qt_comm_platform.h"

namespace tvu {

// QSerialPort's own open reports a missing or busy COM port here.
std::int16_t CheckDeviceBeforeOpen(const std::string&) { return 0; }

// The system opens a COM port for one program only.
bool HoldDeviceExclusively(const QSerialPort&) { return true; }

PortProblem DiagnoseOpenFailure(const std::string& device, const OpenAttempt& attempt) {
  PortProblem p;
  p.device = device;
  p.reason = attempt.reason;
  p.kind = attempt.permission_error ? PortProblemKind::Busy : PortProblemKind::Other;
  return p;
}

// A removed device shows as QSerialPort's resource error here.
bool LineHungUp(const QSerialPort&) { return false; }

}  // namespace tvu
