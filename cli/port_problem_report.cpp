#include "cli/port_problem_report.h"

#include <iostream>

namespace tvu {

void ReportPortProblem(const RunOutcome& outcome, const QtCommDriver& driver, std::ostream& out) {
  if (outcome.end != RunEnd::PortNotOpened) return;
  std::cout.flush();
  for (const std::string& line : PortProblemLines(driver.LastOpenProblem())) out << line << '\n';
  out.flush();
}

}  // namespace tvu
