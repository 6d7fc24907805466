#include "session/run_outcome.h"

namespace tvu {

std::string_view RunEndName(RunEnd end) {
  switch (end) {
    case RunEnd::None: return "none";
    case RunEnd::Completed: return "completed";
    case RunEnd::ChecksumsMatch: return "checksums-match";
    case RunEnd::ChecksumsDifferent: return "checksums-different";
    case RunEnd::UploadFailed: return "upload-failed";
    case RunEnd::Halted: return "halted";
    case RunEnd::TimedOut: return "timed-out";
    case RunEnd::UnexpectedResponse: return "unexpected-response";
    case RunEnd::PortNotOpened: return "port-not-opened";
    case RunEnd::PortLost: return "port-lost";
    case RunEnd::Refused: return "refused";
    case RunEnd::Interrupted: return "interrupted";
    case RunEnd::Error: return "error";
  }
  return "unknown";
}

}  // namespace tvu
