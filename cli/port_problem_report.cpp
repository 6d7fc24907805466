#include "cli/port_problem_report.h"

#include <iostream>

namespace tvu {

void ReportPortProblem(const RunOutcome& outcome, const CommDriver& driver, std::ostream& out) {
  if (outcome.end != RunEnd::PortNotOpened) return;
  std::cout.flush();
  for (const std::string& line : driver.OpenProblemLines()) out << line << '\n';
  out.flush();
}

}  // namespace tvu
