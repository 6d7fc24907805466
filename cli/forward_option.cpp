/*
 * Sets up the forwarding of a local record file to the URL's target, and at the end gives it
 * limited time to empty.
 */
#include "cli/forward_option.h"

#include <stdexcept>

#include "record/record_file.h"

namespace tvu {

std::unique_ptr<RecordForwarder> StartForwarding(const std::string& url, const std::string& record_path) {
  // Null means no forwarding was asked for; the record path is then not checked.
  if (url.empty()) return nullptr;
  if (record_path.empty() || record_path == kStandardOutput) {
    throw std::invalid_argument(
        "--forward needs --record FILE: the local record file is what is forwarded, and the copy that "
        "keeps the records while the server cannot be reached");
  }
  const ForwardTarget target = ParseForwardTarget(url);
  return std::make_unique<RecordForwarder>(record_path, target, MakeRecordSink(target));
}

void FinishForwarding(RecordForwarder& forwarder, std::ostream& err, std::chrono::milliseconds within) {
  forwarder.Drain(within);
  // Read after the drain, so the message tells what is still waiting then.
  const std::string waiting = WaitingLine(forwarder.Status(), forwarder.target());
  if (!waiting.empty()) {
    err << waiting << "; they go at the next start with --forward, or with: tvuflash records push FILE --to URL"
        << std::endl;
  }
}

}  // namespace tvu
