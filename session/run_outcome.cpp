/*
 * Maps a run's end to the fixed words used in records and summaries; ResultWord folds both
 * successful ends into one and leaves the rest to RunEndName. The returned views point at string
 * literals, so they never dangle.
 */
#include "session/run_outcome.h"

namespace tvu {

std::string_view RunEndName(RunEnd end) {
  switch (end) {
    case RunEnd::None: return "unfinished";
    case RunEnd::Completed: return "completed";
    case RunEnd::ChecksumsMatch: return "checksums-match";
    case RunEnd::ChecksumsDifferent: return "checksums-different";
    case RunEnd::UploadFailed: return "upload-failed";
    case RunEnd::Halted: return "halted";
    case RunEnd::TimedOut: return "timeout";
    case RunEnd::UnexpectedResponse: return "unexpected-response";
    case RunEnd::PortNotOpened: return "port-not-open";
    case RunEnd::PortLost: return "port-lost";
    case RunEnd::Refused: return "refused";
    case RunEnd::Interrupted: return "stopped";
    case RunEnd::Error: return "error";
  }
  // Reached only by a value outside the enumerators, since the switch has no default.
  return "error";
}

std::string_view ResultWord(RunEnd end) { return IsSuccess(end) ? "success" : RunEndName(end); }

}  // namespace tvu
