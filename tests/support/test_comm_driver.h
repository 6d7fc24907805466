#pragma once
// A communications driver for unit tests: records every call, holds the two queues, and
// injects failures. Notifications are queued and reach TSerial only when the test (or the
// front end's process-messages hook) calls DeliverPending(), as the old message loop did.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "serial/comm_driver.h"

namespace tvu {

class TestCommDriver : public CommDriver {
 public:
  struct Call {
    std::string op;                 // "OpenComm", "SetCommState", "CloseComm", "FlushComm", ...
    std::vector<std::int64_t> args; // the numeric arguments, in order (a sink counts as 1, none as 0;
                                    // SetCommState: Id, BaudRate, ByteSize, Parity, StopBits, Flags)
    std::string text;               // the device name for OpenComm
  };

  // --- failure injection ---
  std::map<std::string, std::int16_t> open_failures;  // device name -> negative code OpenComm returns
  std::int16_t set_state_result = 0;                  // what SetCommState returns
  int read_errors = 0;                                // the next N ReadComm calls return -1 (bytes lost)

  // --- observation ---
  std::vector<Call> calls;
  std::vector<std::uint8_t> written;   // every byte WriteComm accepted, since creation
  Dcb last_dcb{};                      // the last DCB SetCommState received
  bool is_open = false;
  std::string open_name;
  std::uint16_t event_mask = 0;
  // Called with the bytes of each WriteComm (e.g. a virtual unit on the other end).
  std::function<void(const std::uint8_t*, std::size_t)> on_write;

  // --- the line ---
  std::deque<std::uint8_t> rx_queue;   // received, not yet read
  std::deque<std::uint8_t> tx_queue;   // written, not yet "on the line"

  // Bytes arrive from the line: queued up to the receive queue size (the rest is lost and counted
  // as an overrun, CE_RXOVER), and an EV_RXCHAR notification is posted when the port is open with
  // notifications enabled.
  void InjectRx(const std::vector<std::uint8_t>& bytes);
  void InjectRx(const std::string& text);
  // The transmit queue goes out: it empties and EV_TXEMPTY is posted.
  void DrainTx();
  // The device goes away (adapter unplugged, the far side of the line closed) while the port is
  // open: what was already received can still be read, then reads and writes fail and every
  // status read reports CE_IOE until the port is closed. An EV_RXCHAR notification is posted, so
  // a reader comes and finds out.
  void LoseLine();
  bool line_lost() const { return lost_; }
  // Bytes that arrived while the receive queue was full, and were lost.
  std::size_t overrun_bytes = 0;
  // The receive queue size the port was opened with (0 while closed).
  std::size_t RxQueueLimit() const { return is_open ? rx_limit_ : 0; }
  // Delivers every queued notification to the sink, in order.
  void DeliverPending();
  std::size_t PendingNotifications() const { return pending_.size(); }
  // The line speed the port is set to (0 while closed).
  std::uint32_t CurrentBaud() const { return is_open ? last_dcb.BaudRate : 0; }
  // Calls of one operation.
  int CountCalls(const std::string& op) const;
  void ClearCalls() { calls.clear(); }

  // CommDriver
  std::int16_t OpenComm(const std::string& name, std::uint16_t rx_queue_size, std::uint16_t tx_queue_size) override;
  std::int16_t SetCommState(const Dcb& dcb) override;
  void CloseComm(std::int16_t id) override;
  void FlushComm(std::int16_t id, int queue) override;
  std::int16_t GetCommError(std::int16_t id, ComStat* stat) override;
  void SetCommEventMask(std::int16_t id, std::uint16_t mask) override;
  std::uint16_t GetCommEventMask(std::int16_t id, std::uint16_t clear) override;
  void EnableCommNotification(std::int16_t id, CommNotifySink sink, std::int16_t rx_threshold,
                              std::int16_t tx_threshold) override;
  std::int16_t ReadComm(std::int16_t id, std::uint8_t* buf, std::int16_t max) override;
  std::int16_t WriteComm(std::int16_t id, const std::uint8_t* buf, std::int16_t count) override;

 private:
  void Post();
  std::int16_t id_ = -1;
  std::int16_t next_id_ = 0;
  std::uint16_t events_ = 0;
  std::int16_t error_word_ = 0;  // set by an injected read error or an overrun, cleared by GetCommError
  std::size_t rx_limit_ = 0;
  bool lost_ = false;
  CommNotifySink sink_;
  std::vector<std::pair<std::int16_t, std::uint32_t>> pending_;
};

}  // namespace tvu
