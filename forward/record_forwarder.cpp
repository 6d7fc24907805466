#include "forward/record_forwarder.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>

#include "forward/forward_state.h"
#include "forward/record_spool.h"

namespace tvu {
namespace {

constexpr std::size_t kBatch = 256;  // records read from the file at a time
constexpr std::int64_t kSaveEvery = 64;  // records confirmed between saves of the state file
constexpr std::chrono::milliseconds kSaveWithin{250};

}  // namespace

bool SendSpooledRecords(const std::string& record_path, const std::string& state_path, const std::string& target_url,
                        RecordSink& sink, const std::function<bool()>& stopped,
                        const std::function<void(std::int64_t waiting, bool delivered)>& progress,
                        std::string& error) {
  ForwardState state = LoadForwardState(state_path);
  if (CountSpooled(record_path, state.offset) < 0) state = {};  // the file is not the one confirmed
  const auto waiting = [&] { return std::max<std::int64_t>(0, CountSpooled(record_path, state.offset)); };
  // What was confirmed is saved now and then, not after each record: a record sent again after
  // a crash is kept once by the far end all the same, and a backlog of thousands goes at the
  // server's pace, not at the disk's.
  ForwardState saved = state;
  auto last_save = std::chrono::steady_clock::now();
  const auto save = [&](bool now) {
    if (state.offset == saved.offset) return;
    if (!now && state.confirmed - saved.confirmed < kSaveEvery &&
        std::chrono::steady_clock::now() - last_save < kSaveWithin) {
      return;
    }
    SaveForwardState(state_path, target_url, state);
    saved = state;
    last_save = std::chrono::steady_clock::now();
  };
  for (;;) {
    const std::vector<SpooledRecord> batch = ReadSpool(record_path, state.offset, kBatch);
    if (batch.empty()) break;
    // Counted once a batch, then counted down: counting the rest of the file after each record
    // would read a long backlog over and over.
    std::int64_t left = waiting();
    for (const SpooledRecord& r : batch) {
      if (stopped()) {
        save(true);
        return true;
      }
      if (!r.line.empty()) {
        if (!sink.Deliver(r.record_id, r.line, error)) {
          if (error.empty()) error = "no answer";
          save(true);
          progress(waiting(), false);
          return false;
        }
        ++state.confirmed;
        left = std::max<std::int64_t>(0, left - 1);
      }
      state.offset = r.end;
      save(false);
      progress(left, !r.line.empty());
    }
  }
  save(true);
  progress(waiting(), false);
  return true;
}

PushOutcome PushRecordFile(const std::string& record_path, const ForwardTarget& target, RecordSink& sink) {
  PushOutcome out;
  const bool ok = SendSpooledRecords(
      record_path, ForwardStatePath(record_path, target.url), target.url, sink, [] { return false; },
      [&out](std::int64_t waiting, bool delivered) {
        out.waiting = waiting;
        if (delivered) ++out.delivered;
      },
      out.error);
  if (ok) out.error.clear();
  return out;
}

RecordForwarder::RecordForwarder(std::string record_path, ForwardTarget target, std::unique_ptr<RecordSink> sink,
                                 ForwardTiming timing)
    : record_path_(std::move(record_path)),
      state_path_(ForwardStatePath(record_path_, target.url)),
      target_(std::move(target)),
      sink_(std::move(sink)),
      timing_(timing) {
  const ForwardState s = LoadForwardState(state_path_);
  const std::int64_t waiting = CountSpooled(record_path_, s.offset);
  status_.waiting = waiting < 0 ? CountSpooled(record_path_, 0) : waiting;
  thread_ = std::thread([this] { Run(); });
}

RecordForwarder::~RecordForwarder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  // A delivery under way is not waited for: what it carried waits in the file for the next start.
  sink_->Cancel();
  wake_.notify_all();
  thread_.join();
}

void RecordForwarder::Wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = true;
    ++wakes_;
  }
  wake_.notify_all();
}

ForwardStatus RecordForwarder::Status() const {
  ForwardStatus s;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    s = status_;
  }
  // Counted from the files: a record appended while a delivery hangs waits too.
  const std::int64_t waiting = CountSpooled(record_path_, LoadForwardState(state_path_).offset);
  s.waiting = waiting < 0 ? CountSpooled(record_path_, 0) : waiting;
  return s;
}

bool RecordForwarder::Drain(std::chrono::milliseconds within) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    draining_ = true;
  }
  Wake();
  std::unique_lock<std::mutex> lock(mutex_);
  // A pass that began after this wake has counted every record appended before it.
  const std::uint64_t wake = wakes_;
  return progress_.wait_for(lock, within, [this, wake] { return wakes_served_ >= wake && status_.waiting == 0; });
}

bool RecordForwarder::SendWaiting() {
  std::string error;
  const bool ok = SendSpooledRecords(
      record_path_, state_path_, target_.url, *sink_,
      [this] {
        std::lock_guard<std::mutex> lock(mutex_);
        return stop_;
      },
      [this](std::int64_t waiting, bool delivered) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (delivered) ++status_.delivered;
        status_.last_error.clear();
        status_.waiting = waiting;
      },
      error);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!ok) status_.last_error = error;
  return ok;
}

void RecordForwarder::Run() {
  std::chrono::milliseconds retry = timing_.first_retry;
  for (;;) {
    std::uint64_t serving = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) return;
      woken_ = false;
      serving = wakes_;
    }
    bool ok = false;
    try {
      ok = SendWaiting();
    } catch (const std::exception& e) {
      std::lock_guard<std::mutex> lock(mutex_);
      status_.last_error = e.what();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    wakes_served_ = serving;
    progress_.notify_all();
    if (ok) {
      retry = timing_.first_retry;
      wake_.wait_for(lock, timing_.look_again, [this] { return stop_ || woken_; });
    } else {
      // A new record does not hurry a server that is down: the backlog goes once it answers.
      wake_.wait_for(lock, retry, [this] { return stop_ || (draining_ && woken_); });
      retry = std::min(retry * 2, timing_.longest_retry);
    }
  }
}

std::string WaitingLine(const ForwardStatus& status, const ForwardTarget& target) {
  if (status.waiting <= 0) return {};
  std::string line = "records: " + std::to_string(status.waiting) + " waiting for " + target.url;
  if (!status.last_error.empty()) line += " (" + status.last_error + ")";
  return line;
}

}  // namespace tvu
