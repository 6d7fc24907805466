#pragma once
// Sends the records of the local record file to the far end, in order, exactly once, beside the
// runs: a thread of its own, so that a slow or unreachable server holds up no unit. The file is
// written first, as always; what the far end has confirmed is kept in a state file beside it, so
// that records written while the server was down (or by an earlier run of the program) are sent
// when it answers again.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "forward/forward_target.h"
#include "forward/record_sink.h"

namespace tvu {

struct ForwardStatus {
  std::int64_t waiting = 0;    // records in the file the far end has not confirmed
  std::int64_t delivered = 0;  // records confirmed since this forwarder started
  std::string last_error;      // why the last attempt failed (empty after a success)
};

struct ForwardTiming {
  std::chrono::milliseconds first_retry{500};   // after a failure; doubled up to the longest
  std::chrono::milliseconds longest_retry{15000};
  std::chrono::milliseconds look_again{2000};   // a look at the file without being woken
};

class RecordForwarder {
 public:
  RecordForwarder(std::string record_path, ForwardTarget target, std::unique_ptr<RecordSink> sink,
                  ForwardTiming timing = {});
  ~RecordForwarder();
  RecordForwarder(const RecordForwarder&) = delete;
  RecordForwarder& operator=(const RecordForwarder&) = delete;

  // A record was appended to the file.
  void Wake();
  ForwardStatus Status() const;
  // Waits up to `within` until nothing waits; true when nothing does.
  bool Drain(std::chrono::milliseconds within);
  const ForwardTarget& target() const { return target_; }

 private:
  void Run();
  // Sends what waits; false when the far end failed (the reason in status_).
  bool SendWaiting();

  const std::string record_path_;
  const std::string state_path_;
  const ForwardTarget target_;
  std::unique_ptr<RecordSink> sink_;
  const ForwardTiming timing_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable progress_;
  bool woken_ = false;
  bool draining_ = false;          // the command is ending: one more try now, backoff or not
  std::uint64_t wakes_ = 0;        // Wake() calls so far
  std::uint64_t wakes_served_ = 0; // the wakes the last finished pass began after
  bool stop_ = false;
  ForwardStatus status_;
  std::thread thread_;
};

// Sends the records of `record_path` the far end has not confirmed, in order, keeping the state
// file up to date after each; false when the far end failed (why in `error`). `progress` is told
// the records still waiting after each step, and whether a record was just delivered.
bool SendSpooledRecords(const std::string& record_path, const std::string& state_path, const std::string& target_url,
                        RecordSink& sink, const std::function<bool()>& stopped,
                        const std::function<void(std::int64_t waiting, bool delivered)>& progress,
                        std::string& error);

struct PushOutcome {
  std::int64_t delivered = 0;
  std::int64_t waiting = 0;
  std::string error;  // empty when nothing failed
};
// `tvuflash records push`: what the file holds that the far end lacks, sent now.
PushOutcome PushRecordFile(const std::string& record_path, const ForwardTarget& target, RecordSink& sink);

// "records: 3 waiting for postgresql://db/factory", or empty when nothing waits.
std::string WaitingLine(const ForwardStatus& status, const ForwardTarget& target);

}  // namespace tvu
