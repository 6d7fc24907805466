#include "tests/support/test_comm_driver.h"

#include <algorithm>
#include <utility>

namespace tvu {

namespace {

// Error word bit for an injected receive fault; only its being non-zero matters.
constexpr std::int16_t kLineErrorWord = CE_RXPARITY;

std::uint16_t Clamp16(std::size_t n) { return static_cast<std::uint16_t>(std::min<std::size_t>(n, 0xFFFF)); }

}  // namespace

void TestCommDriver::InjectRx(const std::vector<std::uint8_t>& bytes) {
  // Bytes reaching a closed port fall on the floor, as on a real line.
  if (!is_open || lost_ || bytes.empty()) return;
  const std::size_t room = rx_limit_ > rx_queue.size() ? rx_limit_ - rx_queue.size() : 0;
  const std::size_t keep = std::min(room, bytes.size());
  rx_queue.insert(rx_queue.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
  if (keep < bytes.size()) {
    overrun_bytes += bytes.size() - keep;
    error_word_ |= CE_RXOVER;
  }
  if (event_mask & EV_RXCHAR) {
    events_ |= EV_RXCHAR;
    Post();
  }
}

void TestCommDriver::InjectRx(const std::string& text) {
  InjectRx(std::vector<std::uint8_t>(text.begin(), text.end()));
}

void TestCommDriver::DrainTx() {
  if (!is_open) return;
  tx_queue.clear();
  if (event_mask & EV_TXEMPTY) {
    events_ |= EV_TXEMPTY;
    Post();
  }
}

void TestCommDriver::LoseLine() {
  if (!is_open || lost_) return;
  lost_ = true;
  tx_queue.clear();
  if (event_mask & EV_RXCHAR) {
    events_ |= EV_RXCHAR;
    Post();
  }
}

void TestCommDriver::Post() {
  if (sink_) pending_.emplace_back(id_, CN_EVENT);
}

void TestCommDriver::DeliverPending() {
  // Only what is queued now: a handler that makes the far end answer queues notifications for
  // the next round, as a posted message would wait for the next pass of the message loop.
  std::vector<std::pair<std::int16_t, std::uint32_t>> batch;
  batch.swap(pending_);
  for (const auto& [id, lparam] : batch) {
    // The sink may be replaced or stopped by the handler it calls; a stopped sink gets nothing.
    CommNotifySink sink = sink_;
    if (sink) sink(id, lparam);
  }
}

int TestCommDriver::CountCalls(const std::string& op) const {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.op == op; }));
}

std::int16_t TestCommDriver::OpenComm(const std::string& name, std::uint16_t rx_queue_size,
                                      std::uint16_t tx_queue_size) {
  calls.push_back({"OpenComm", {rx_queue_size, tx_queue_size}, name});
  if (const auto it = open_failures.find(name); it != open_failures.end()) return it->second;
  if (is_open) return IE_OPEN;
  is_open = true;
  open_name = name;
  rx_limit_ = rx_queue_size;
  lost_ = false;
  id_ = next_id_;
  next_id_ = static_cast<std::int16_t>((next_id_ + 1) & 0x7FFF);
  rx_queue.clear();
  tx_queue.clear();
  event_mask = 0;
  events_ = 0;
  error_word_ = 0;
  sink_ = {};
  return id_;
}

std::int16_t TestCommDriver::SetCommState(const Dcb& dcb) {
  calls.push_back({"SetCommState", {dcb.Id, dcb.BaudRate, dcb.ByteSize, dcb.Parity, dcb.StopBits, dcb.Flags}, {}});
  if (!is_open) return IE_NOPEN;
  // The DCB names its port by the low byte of the identifier.
  if (dcb.Id != static_cast<std::uint8_t>(id_ & 0xFF)) return IE_BADID;
  last_dcb = dcb;
  return set_state_result;
}

void TestCommDriver::CloseComm(std::int16_t id) {
  calls.push_back({"CloseComm", {id}, {}});
  if (!is_open || id != id_) return;
  is_open = false;
  lost_ = false;
  rx_queue.clear();
  tx_queue.clear();
  event_mask = 0;
  events_ = 0;
  sink_ = {};
}

void TestCommDriver::FlushComm(std::int16_t id, int queue) {
  calls.push_back({"FlushComm", {id, queue}, {}});
  if (!is_open || id != id_) return;
  if (queue == 0) tx_queue.clear();
  if (queue == 1) rx_queue.clear();
}

std::int16_t TestCommDriver::GetCommError(std::int16_t id, ComStat* stat) {
  calls.push_back({"GetCommError", {id}, {}});
  if (!is_open || id != id_) return IE_BADID;
  if (stat != nullptr) {
    stat->Status = 0;
    stat->cbInQue = Clamp16(rx_queue.size());
    stat->cbOutQue = Clamp16(tx_queue.size());
  }
  const std::int16_t word = std::exchange(error_word_, static_cast<std::int16_t>(0));
  return lost_ ? static_cast<std::int16_t>(word | CE_IOE) : word;
}

void TestCommDriver::SetCommEventMask(std::int16_t id, std::uint16_t mask) {
  calls.push_back({"SetCommEventMask", {id, mask}, {}});
  if (!is_open || id != id_) return;
  event_mask = mask;
  events_ &= mask;
}

std::uint16_t TestCommDriver::GetCommEventMask(std::int16_t id, std::uint16_t clear) {
  calls.push_back({"GetCommEventMask", {id, clear}, {}});
  if (!is_open || id != id_) return 0;
  const std::uint16_t word = events_;
  events_ = static_cast<std::uint16_t>(events_ & ~clear);
  return word;
}

void TestCommDriver::EnableCommNotification(std::int16_t id, CommNotifySink sink, std::int16_t rx_threshold,
                                            std::int16_t tx_threshold) {
  calls.push_back({"EnableCommNotification", {id, sink ? 1 : 0, rx_threshold, tx_threshold}, {}});
  if (!is_open || id != id_) return;
  sink_ = std::move(sink);
}

std::int16_t TestCommDriver::ReadComm(std::int16_t id, std::uint8_t* buf, std::int16_t max) {
  calls.push_back({"ReadComm", {id, max}, {}});
  if (!is_open || id != id_ || max <= 0) return 0;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(max), rx_queue.size());
  // A lost line still hands over what arrived before it went.
  if (lost_ && n == 0) return -1;
  if (read_errors > 0) {
    // A line fault: the bytes of this read are taken and lost.
    --read_errors;
    rx_queue.erase(rx_queue.begin(), rx_queue.begin() + static_cast<std::ptrdiff_t>(n));
    error_word_ = kLineErrorWord;
    return -1;
  }
  std::copy_n(rx_queue.begin(), n, buf);
  rx_queue.erase(rx_queue.begin(), rx_queue.begin() + static_cast<std::ptrdiff_t>(n));
  return static_cast<std::int16_t>(n);
}

std::int16_t TestCommDriver::WriteComm(std::int16_t id, const std::uint8_t* buf, std::int16_t count) {
  calls.push_back({"WriteComm", {id, count}, {}});
  if (!is_open || id != id_ || count <= 0) return 0;
  if (lost_) return -1;
  const auto n = static_cast<std::size_t>(count);
  written.insert(written.end(), buf, buf + n);
  tx_queue.insert(tx_queue.end(), buf, buf + n);
  if (on_write) {
    // The hook may reply at once (InjectRx); that only queues a notification.
    auto hook = on_write;
    hook(buf, n);
  }
  return count;
}

}  // namespace tvu
