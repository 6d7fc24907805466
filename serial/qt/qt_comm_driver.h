#pragma once
// The host's communications driver: one serial port over QSerialPort. "COMn" is resolved through
// the port map (serial/ports/port_map.h). Notifications come from the port's readyRead and
// bytesWritten signals, so they reach the sink on the thread that runs the Qt event loop, between
// the program's own operations. Needs a QCoreApplication.
//
// An open device is held for this driver alone, whatever name it was reached by (a symbolic
// link, a second spelling): a second opening fails as "already open" (IE_OPEN). Every failed
// opening leaves its reason in LastOpenProblem().
//
// Received bytes move at every readyRead from QSerialPort into the driver's receive queue, which
// holds at most the receive queue size given to OpenComm: a flooding line loses the excess
// (counted as CE_RXOVER) instead of growing the process. When the device goes away (adapter
// unplugged, the far side of a pseudo-terminal closed) the driver closes the device at once, so a
// hung-up descriptor cannot keep the event loop busy, and reports the loss as CE_IOE: reads
// (once the queue is empty) and writes fail until CloseComm, and an EV_RXCHAR notification brings
// a reader to find out.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "serial/comm_driver.h"
#include "serial/comm_queues.h"
#include "serial/ports/line_return.h"
#include "serial/ports/port_problem.h"

class QByteArray;
class QSerialPort;

namespace tvu {

class QtCommDriver final : public CommDriver {
 public:
  QtCommDriver();
  ~QtCommDriver() override;
  QtCommDriver(const QtCommDriver&) = delete;
  QtCommDriver& operator=(const QtCommDriver&) = delete;

  // Makes COMn name `device` for this driver only (an empty device removes it). It wins over the
  // process-wide port map, so several drivers in one process can each have their own line.
  void SetPortOverride(int n, std::string device);
  // The device COMn opens with this driver.
  std::string DeviceFor(int n) const;

  // The device of the open port (empty while closed).
  const std::string& OpenDevice() const { return open_device_; }
  // Why the last OpenComm failed (kind None after one that worked).
  const PortProblem& LastOpenProblem() const { return problem_; }
  std::vector<std::string> OpenProblemLines() const override { return PortProblemLines(problem_); }
  std::string LostLineNeverBack() const override { return never_back_; }
  void ForgetLostLine() override;
  // True after the device of the open port went away (until CloseComm).
  bool LineLost() const { return lost_; }
  // Bytes lost on this opening because the receive queue was full.
  std::size_t OverrunBytes() const { return overrun_bytes_; }

  std::int16_t OpenComm(const std::string& name, std::uint16_t rx_queue, std::uint16_t tx_queue) override;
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
  bool Mine(std::int16_t id) const;
  void Raise(std::uint16_t event);
  void Enqueue(const QByteArray& got);
  void TakeArrivals();
  void OnPortError(int error);
  void LoseLine();
  std::int16_t Refuse(std::int16_t code, const std::string& name, PortProblem problem);

  // One QSerialPort for the driver's whole life: a handler may close the port from inside the
  // port's own signal, so the object must not be deleted on close.
  std::unique_ptr<QSerialPort> port_;
  bool open_ = false;
  std::int16_t id_ = 0;
  std::int16_t next_id_ = 0;
  CommEventWord events_;
  std::int16_t error_word_ = 0;
  bool lost_ = false;
  ReceiveQueue rx_;
  std::size_t overrun_bytes_ = 0;
  CommNotifySink sink_;
  std::string open_device_;
  // The open port's name and what identifies its device; after a loss, those of the lost port,
  // which the next opening of that name looks for (serial/ports/line_return.h).
  std::string open_name_, lost_name_;
  DeviceTrace trace_, lost_trace_;
  std::string never_back_;
  PortProblem problem_;
  std::map<int, std::string> overrides_;
};

}  // namespace tvu
