#pragma once
// After "Port did not open on Com N at B baud": the device tried, the system's reason and what to
// do, as the driver found them.
#include <ostream>

#include "serial/qt/qt_comm_driver.h"
#include "session/run_outcome.h"

namespace tvu {

// Prints the lines when the run ended because the port did not open; nothing otherwise.
void ReportPortProblem(const RunOutcome& outcome, const QtCommDriver& driver, std::ostream& out);

}  // namespace tvu
