#include "station/open_problem_text.h"

namespace tvu {

std::string OpenProblemText(const std::string& report, const std::vector<std::string>& lines) {
  std::string text = report;
  bool first = true;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    // The report and the lines are sentences; a line that ends in a command to type is
    // followed by "; ", so that no stop sticks to the command.
    if (!text.empty()) text += text.back() == '.' ? " " : first ? ". " : "; ";
    text += line;
    first = false;
  }
  return text;
}

}  // namespace tvu
