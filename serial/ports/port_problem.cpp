/*
 * Turns a recorded port problem into the lines shown to the operator. A switch on the kind writes
 * the device and the reason first and the advice after them, then the service lines and the ports
 * file's bad lines are appended as they stand. The text comes from what the struct already holds;
 * the system is not asked again.
 */
#include "serial/ports/port_problem.h"

namespace tvu {
namespace {

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

}  // namespace

std::vector<std::string> PortProblemLines(const PortProblem& p) {
  std::vector<std::string> lines;
  const std::string device = "Device " + p.device + ": ";
  switch (p.kind) {
    case PortProblemKind::None:
      // Leaving here also skips the appending at the end, so this kind gives no lines even when
      // services or ports_file_problems are filled.
      return lines;
    case PortProblemKind::NoDevice:
      // The device path is empty for this kind, so the line starts with the port name instead of
      // the common prefix.
      lines.push_back(p.port_name + " names no device.");
      break;
    case PortProblemKind::Missing:
      lines.push_back(device + "no such device.");
      lines.push_back(p.present.empty() ? "This system has no serial devices (is the adapter plugged in?)."
                                        : "Serial devices on this system: " + Joined(p.present) + ".");
      lines.push_back("'tvuflash ports' shows them and which device each COM port names.");
      break;
    case PortProblemKind::NotSerial:
      lines.push_back(device + "not a serial device (" + (p.what_it_is.empty() ? p.reason : p.what_it_is) + ").");
      break;
    case PortProblemKind::PermissionDenied:
      lines.push_back(device + "permission denied (" + p.owner_and_mode + ").");
      if (!p.group.empty()) {
        lines.push_back("Members of the group " + p.group + " may use it; to become one: sudo usermod -aG " +
                        p.group + " $USER");
        lines.push_back("The new group counts from the next login: log out and in again.");
      } else {
        lines.push_back("Ask the administrator for read and write access to it.");
      }
      break;
    case PortProblemKind::Busy:
      lines.push_back(device + "busy: another program has it open" +
                      (p.holders.empty() ? std::string(".") : " (process " + Joined(p.holders) + ")."));
      lines.push_back("Close that program, or choose another port.");
      break;
    case PortProblemKind::Other:
      // The full stop is added here, so reason is expected without one.
      lines.push_back(device + (p.reason.empty() ? std::string("it did not open.") : p.reason + "."));
      break;
  }
  lines.insert(lines.end(), p.services.begin(), p.services.end());
  lines.insert(lines.end(), p.ports_file_problems.begin(), p.ports_file_problems.end());
  return lines;
}

}  // namespace tvu
