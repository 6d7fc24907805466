/*
 * Maps each wait to a fixed text; the views point at string literals, so they stay valid as long
 * as the program runs.
 */
#include "session/waits.h"

namespace tvu {

std::string_view WaitText(Wait wait) {
  switch (wait) {
    case Wait::None: return {};
    case Wait::Ready: return "waiting for response";
    case Wait::Erasing: return "waiting for Erasing message";
    case Wait::EraseEnd: return "waiting for Erase Complete/Timeout";
    case Wait::ErrorBlock: return "waiting for Error Block";
    case Wait::BlockRequest: return "waiting for SEND BLOCK message";
    case Wait::ThankYou: return "waiting for Thank You";
    case Wait::Version: return "waiting for SWR=";
    case Wait::Checksum: return "waiting for FCS";
    case Wait::ChipAnswer: return "waiting for response to initial character";
    case Wait::Loader1: return "waiting for response to Loader 1";
    case Wait::Loader2: return "waiting for response to Loader 2";
    case Wait::BootLine: return "waiting for response to Bootstrap line";
  }
  // Reached only for a value that is no enumerator; without a default label, a compiler can warn
  // when a new Wait lacks a case.
  return {};
}

}  // namespace tvu
