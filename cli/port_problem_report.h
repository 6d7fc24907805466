#pragma once
// After "Port did not open on Com N at B baud": the device tried, the system's reason and what to
// do, as the driver found them.
#include <ostream>
#include <string>
#include <vector>

#include "serial/comm_driver.h"
#include "session/run_outcome.h"

namespace tvu {

// Prints the lines when the run ended because the port did not open; nothing otherwise.
void ReportPortProblem(const RunOutcome& outcome, const CommDriver& driver, std::ostream& out);

// When the port opened but the unit's first answers were garbled or not what the dialogue
// expects, a service that opens serial ports by itself may share the line: the lines that name
// it and how to stop it, as a hint (none when nothing of the kind is found on `device`).
std::vector<std::string> LineTroubleHint(const RunOutcome& outcome, const std::string& device,
                                         const std::string& root = "/");
void ReportLineTrouble(const RunOutcome& outcome, const std::string& device, std::ostream& out);

}  // namespace tvu
