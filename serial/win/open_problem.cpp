/*
 * Turns a failed opening of a COM port into lines for the operator. The driver passes the Windows
 * error code through OpenProblemKindFor, fills in the port name and, depending on the kind, the
 * list of ports or the system's message; WinOpenProblemLines later builds the text from that
 * record alone. Nothing here keeps state or touches the port.
 */
#include "serial/win/open_problem.h"

#include "serial/ports/port_problem.h"

// After the driver's own headers: windows.h defines the old driver's codes as macros.
#include <windows.h>

#include <algorithm>
#include <cctype>

namespace tvu {
namespace {

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

}  // namespace

// Missing covers the same codes as IE_HARDWARE in the driver's OpenFailureCode, so a code added to
// one switch belongs in the other too. Access denied stays apart from InUse, though both give
// IE_OPEN there, because its cause is ambiguous.
WinOpenProblemKind OpenProblemKindFor(std::uint32_t error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_NAME:
      return WinOpenProblemKind::Missing;
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
    case ERROR_LOCK_VIOLATION:
      return WinOpenProblemKind::InUse;
    case ERROR_ACCESS_DENIED:
      return WinOpenProblemKind::AccessDenied;
    default:
      return WinOpenProblemKind::Other;
  }
}

std::vector<std::string> WinOpenProblemLines(const WinOpenProblem& p) {
  std::vector<std::string> lines;
  switch (p.kind) {
    case WinOpenProblemKind::None:
      break;
    case WinOpenProblemKind::Missing:
      lines.push_back(p.port + " is not on this computer.");
      lines.push_back(p.present.empty() ? "This computer has no COM ports (is the USB serial adapter plugged in?)."
                                        : "COM ports on this computer: " + Joined(p.present) + ".");
      lines.push_back("The Device Manager shows the number of each adapter under \"Ports (COM & LPT)\".");
      break;
    case WinOpenProblemKind::InUse:
      lines.push_back(p.port + " is in use by another program.");
      lines.push_back("Close that program, or choose another port.");
      break;
    case WinOpenProblemKind::AccessDenied:
      lines.push_back(p.port + ": access denied. Windows says so when another program has the port open,");
      lines.push_back("or when this user may not use it: close the other program, or ask the administrator.");
      break;
    case WinOpenProblemKind::Other:
      // The driver's SystemMessage strips the final full stop, so none follows the reason.
      lines.push_back(p.port + " did not open" + (p.reason.empty() ? std::string(".") : ": " + p.reason));
      break;
  }
  return lines;
}

std::vector<std::string> ComPortsPresent() { return SerialDevicesPresent(); }

std::string PortNameForOperator(const std::string& device) {
  // rfind from position 0 tests the prefix only; other paths starting with two backslashes stay
  // whole.
  return device.rfind("\\\\.\\", 0) == 0 ? device.substr(4) : device;
}

}  // namespace tvu
