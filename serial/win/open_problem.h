#pragma once
// Why a COM port did not open on Windows, in words the operator can act on: the port is not on
// this computer (with the COM ports it has), another program holds it, or Windows refused access.
// The driver records it at every failed opening; the front ends show its lines after the window
// logic's own report ("Port did not open on Com 9 at 38400 baud").
#include <cstdint>
#include <string>
#include <vector>

namespace tvu {

enum class WinOpenProblemKind { None, Missing, InUse, AccessDenied, Other };

struct WinOpenProblem {
  WinOpenProblemKind kind = WinOpenProblemKind::None;
  std::string port;                  // as the operator knows it: "COM9"
  std::string reason;                // Other: the system's own words
  std::vector<std::string> present;  // Missing: the COM ports this computer has
};

// The kind of a CreateFile failure (a Windows error code) on a COM port.
WinOpenProblemKind OpenProblemKindFor(std::uint32_t error);

// The lines to show: the port and the reason first, then what to do.
std::vector<std::string> WinOpenProblemLines(const WinOpenProblem& problem);

// The COM ports the system has, from the registry's list of serial ports, in number order
// ("COM3", "COM12"); other names there are kept as they are.
std::vector<std::string> ComPortsPresent();

// The name of a port for the operator: "\\.\COM12" -> "COM12".
std::string PortNameForOperator(const std::string& device);

}  // namespace tvu
