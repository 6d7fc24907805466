/*
 * Cuts the input gathered in partial_ into lines, keeping an unfinished one for the next call.
 */
#include "cli/station/standard_input_lines.h"

namespace tvu {

bool StandardInputLines::Poll(std::vector<std::string>& lines) {
  if (!ended_ && !ReadAvailable()) ended_ = true;
  for (std::size_t end = partial_.find('\n'); end != std::string::npos; end = partial_.find('\n')) {
    std::string line = partial_.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    partial_.erase(0, end + 1);
  }
  // Clearing partial_ keeps later calls from giving the last line again.
  if (ended_ && !partial_.empty()) {
    lines.push_back(partial_);
    partial_.clear();
  }
  return !ended_;
}

}  // namespace tvu
