#pragma once
// --forward URL: the records of the run's record file go on to a database or receiver as they are
// written. The record file is the spool, so --forward needs --record FILE.
#include <chrono>
#include <memory>
#include <ostream>
#include <string>

#include "forward/record_forwarder.h"

namespace tvu {

// Null without --forward; throws std::invalid_argument with the reason when it cannot be used.
std::unique_ptr<RecordForwarder> StartForwarding(const std::string& url, const std::string& record_path);

// At the end of the command: waits up to `within` for the far end, then says what still waits
// (sent at the next start, or by `tvuflash records push`).
void FinishForwarding(RecordForwarder& forwarder, std::ostream& err,
                      std::chrono::milliseconds within = std::chrono::seconds(5));

}  // namespace tvu
