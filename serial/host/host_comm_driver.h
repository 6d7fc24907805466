#pragma once
// The part of a driver straight over the operating system's port (serial/win, serial/posix) that
// is the same on every system: the old driver's event word and mask, the notification sink, the
// receive queue and the bytes waiting to go out. The platform half opens, configures, reads and
// writes the device without ever blocking; the program's own event loop waits on it
// (serial/notification_source.h) and the driver delivers its notifications from there, on the
// one thread.
//
// Bytes move from the device into the receive queue when the loop finds them and when a read
// finds the queue empty, at most as many as the receive queue size given to OpenComm holds; the
// rest waits in the system's own queue. Written bytes are accepted at once and handed to the
// device when the loop runs (a whole block in one system call instead of one per byte). When
// the device has taken everything and sent it, EV_TXEMPTY is raised. When the device goes away
// (adapter unplugged, the far side of a pseudo-terminal closed) the driver closes it at once and
// reports CE_IOE, as the host driver over QSerialPort does. A port opened again after such a
// loss is the same device or none (serial/ports/line_return.h): the adapter of the same
// /dev/serial/by-id identity or USB slot, or what a link of the user's own leads to anew.
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "serial/comm_driver.h"
#include "serial/comm_queues.h"
#include "serial/notification_source.h"
#include "serial/ports/line_return.h"
#include "serial/ports/port_problem.h"

namespace tvu {

class HostCommDriver : public CommDriver, public NotificationSource {
 public:
  HostCommDriver() = default;
  ~HostCommDriver() override;
  HostCommDriver(const HostCommDriver&) = delete;
  HostCommDriver& operator=(const HostCommDriver&) = delete;

  // Makes COMn name `device` for this driver only (an empty device removes it); it wins over the
  // process-wide port map.
  void SetPortOverride(int n, std::string device);
  // The device COMn opens with this driver: the override, else the port map's entry.
  std::string DeviceFor(int n) const;
  // The device of the open port (empty while closed).
  const std::string& OpenDevice() const { return open_device_; }
  // True after the device of the open port went away (until CloseComm).
  bool LineLost() const { return lost_; }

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

  // Why the last OpenComm failed, in the report's words (none when the platform half cannot tell).
  std::vector<std::string> OpenProblemLines() const override { return PortProblemLines(problem_); }
  std::string LostLineNeverBack() const override { return never_back_; }
  void ForgetLostLine() override;
  const PortProblem& LastOpenProblem() const { return problem_; }

  void DeliverNotifications() override;
  // What the wait found stands for the device's own look (ServiceDevice): only a device found
  // readable is read, and one that hung up is lost. Only the POSIX wait gives readiness.
  void DeliverReady(const Readiness& ready) override;
  void CollectWaitObjects(std::vector<WaitObject>& objects, std::chrono::milliseconds& at_most) override;

 protected:
  // 0, or the driver's code for why the device did not open.
  virtual std::int16_t OpenSystemDevice(const std::string& device, std::uint16_t rx_queue, std::uint16_t tx_queue) = 0;
  // Why `device` did not open with `code` (empty device: the port name maps to none); the
  // default cannot tell (no lines in the report).
  virtual PortProblem DescribeOpenFailure(const std::string& device, std::int16_t code);
  // The checked line settings onto the device: 0 or an IE_ code.
  virtual std::int16_t ConfigureDevice(const Dcb& dcb) = 0;
  // Closes the device; called once per opening, also after the device went away.
  virtual void CloseDevice() = 0;
  // queue 0: transmit (what the device still has to send is dropped), 1: receive.
  virtual void PurgeDevice(int queue) = 0;
  // Bytes waiting, up to max, without waiting; -1 when the device went away.
  virtual long ReadDevice(std::uint8_t* buf, std::size_t max) = 0;
  // Bytes the device took (0 while it is busy), without waiting; -1 when the device went away.
  virtual long WriteDevice(const std::uint8_t* buf, std::size_t n) = 0;
  // Finishes what completed meanwhile (asynchronous writes and waits); false when the device
  // went away.
  virtual bool ServiceDevice() = 0;
  // True when everything handed to the device has left it.
  virtual bool OutputDrained() = 0;
  // The device's error bits (CE_ codes, cleared by reading them) and its own queues.
  virtual void DeviceStatus(std::uint16_t& errors, std::size_t& in_queue, std::size_t& out_queue) = 0;
  // What the loop waits on for this device: `unsent` while the device has not taken all written
  // bytes, `draining` while those it took have not all left it.
  virtual void DeviceWaitObjects(std::vector<WaitObject>& objects, bool unsent, bool draining,
                                 std::chrono::milliseconds& at_most) = 0;

  // Called by the platform half's destructor: the base cannot reach it any more by then.
  void CloseIfOpen();

 private:
  PortProblem problem_;  // why the last OpenComm failed
  bool Mine(std::int16_t id) const { return open_ && id == id_; }
  void Raise(std::uint16_t event);
  // Stops at the first short read: the device gave all it had.
  std::size_t TakeArrivals();
  void SendWaiting();
  void LoseLine();

  bool open_ = false;
  bool lost_ = false;
  bool lost_notice_ = false;  // EV_RXCHAR for the reader to find out, from the loop
  bool sending_ = false;      // bytes were handed to the device since the last EV_TXEMPTY
  bool read_short_ = false;   // the last read from the device gave less than asked for: all it had
  // While EV_RXCHAR goes out for what a read just took, having found the device empty: the
  // handler's reads until the queue runs dry do not ask the device again.
  bool device_found_empty_ = false;
  std::int16_t id_ = 0;
  std::int16_t next_id_ = 0;
  CommEventWord events_;
  std::uint16_t error_word_ = 0;
  ReceiveQueue rx_;
  std::vector<std::uint8_t> out_;
  CommNotifySink sink_;
  std::string open_device_;
  std::map<int, std::string> overrides_;
  // The open port's name and what identifies its device; after a loss, those of the lost port,
  // which the next opening of that name looks for.
  std::string open_name_, lost_name_;
  DeviceTrace trace_, lost_trace_;
  std::string never_back_;  // why the lost device can never be told to be back
};

}  // namespace tvu
