/*
 * Adds advice to a failed run: the driver's own account when the port did not open, or a hint at a
 * competing service when the dialogue went wrong at its start. Both printing functions write
 * nothing when their case does not apply.
 */
#include "cli/port_problem_report.h"

#include <iostream>

#include "serial/ports/serial_device_info.h"
#include "serial/ports/serial_services.h"

namespace tvu {

void ReportPortProblem(const RunOutcome& outcome, const CommDriver& driver, std::ostream& out) {
  if (outcome.end != RunEnd::PortNotOpened) return;
  // Standard output is flushed first, so that lines sent to another stream appear after what the
  // run has already printed.
  std::cout.flush();
  for (const std::string& line : driver.OpenProblemLines()) out << line << '\n';
  out.flush();
}

std::vector<std::string> LineTroubleHint(const RunOutcome& o, const std::string& device, const std::string& root) {
  // A timeout counts only while no block has been sent; a unit that went silent later gets no
  // hint.
  const bool garbled_start = o.end == RunEnd::UnexpectedResponse || (o.end == RunEnd::TimedOut && o.blocks_sent == 0);
  if (!garbled_start) return {};
  const auto info = FindSerialDevice(device, root);
  if (!info) return {};
  std::vector<std::string> lines = ServiceLines(*info, root);
  // The heading goes in only when ServiceLines found something to name, so it cannot stand alone.
  if (!lines.empty()) {
    lines.insert(lines.begin(), "Hint: the unit's first answers were not what the dialogue expects; "
                                "another program may be using " + info->device + " too:");
  }
  return lines;
}

void ReportLineTrouble(const RunOutcome& o, const std::string& device, std::ostream& out) {
  const std::vector<std::string> lines = LineTroubleHint(o, device);
  if (lines.empty()) return;
  std::cout.flush();
  for (const std::string& line : lines) out << line << '\n';
  out.flush();
}

}  // namespace tvu
