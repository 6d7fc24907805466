#include "serial/host/host_comm_driver.h"

#include <algorithm>
#include <utility>

#include "serial/ports/port_map.h"

namespace tvu {
namespace {

// Limits instead of wrapping: 70000 waiting bytes are reported as 65535, not 4464.
std::uint16_t Clamp16(std::size_t n) { return static_cast<std::uint16_t>(std::min<std::size_t>(n, 0xFFFF)); }

}  // namespace

HostCommDriver::~HostCommDriver() { RemoveNotificationSource(this); }

void HostCommDriver::CloseIfOpen() {
  if (open_) CloseComm(id_);
}

void HostCommDriver::SetPortOverride(int n, std::string device) {
  // The program itself names the port's device anew (its own virtual unit came back on another
  // terminal): that is the port's device now, whatever the lost one was.
  if (!lost_name_.empty() && ComPortNumber(lost_name_) == n) ForgetLostLine();
  if (device.empty()) {
    overrides_.erase(n);
  } else {
    overrides_[n] = std::move(device);
  }
}

std::string HostCommDriver::DeviceFor(int n) const {
  if (const auto it = overrides_.find(n); it != overrides_.end()) return it->second;
  return ResolveComPort(n).device;
}

void HostCommDriver::ForgetLostLine() {
  lost_name_.clear();
  lost_trace_ = {};
  never_back_.clear();
}

// This default describes nothing, so OpenComm leaves the port name and the ports file's problems
// out as well.
PortProblem HostCommDriver::DescribeOpenFailure(const std::string&, std::int16_t) { return {}; }

std::int16_t HostCommDriver::OpenComm(const std::string& name, std::uint16_t rx_queue, std::uint16_t tx_queue) {
  if (open_) return IE_OPEN;
  problem_ = {};
  const auto refuse = [&](std::int16_t code, const std::string& device) {
    problem_ = DescribeOpenFailure(device, code);
    if (problem_.kind != PortProblemKind::None) {
      problem_.port_name = name;
      problem_.ports_file_problems = ReadPortsFile().problems;
    }
    return code;
  };
  const auto number = ComPortNumber(name);
  if (!number) return refuse(IE_HARDWARE, {});
  const std::string given = DeviceFor(*number);
  const DeviceToOpen choice = ChooseDeviceToOpen(name, given, lost_name_, lost_trace_);
  const bool returning = choice.returning;
  const std::string& device = choice.device;
  never_back_ = choice.never_back;
  if (device.empty()) return refuse(IE_HARDWARE, {});
  if (const std::int16_t refused = OpenSystemDevice(device, rx_queue, tx_queue); refused < 0) {
    return refuse(refused, device);
  }
  trace_ = returning ? RetraceReturned(lost_trace_, device) : TraceDevice(given, device);
  open_name_ = name;
  lost_name_.clear();
  lost_trace_ = {};
  never_back_.clear();
  open_ = true;
  lost_ = false;
  lost_notice_ = false;
  sending_ = false;
  device_found_empty_ = false;
  open_device_ = device;
  id_ = next_id_;
  next_id_ = static_cast<std::int16_t>((next_id_ + 1) & 0x7FFF);
  events_.Reset();
  error_word_ = 0;
  rx_.Reset(rx_queue);
  out_.clear();
  sink_ = {};
  AddNotificationSource(this);
  return id_;
}

std::int16_t HostCommDriver::SetCommState(const Dcb& dcb) {
  if (!open_ || lost_) return IE_NOPEN;
  // The control block holds eight bits of the identifier, so the low byte is compared: identifier
  // 300 matches 44.
  if (dcb.Id != static_cast<std::uint8_t>(id_ & 0xFF)) return IE_BADID;
  if (dcb.BaudRate == 0) return IE_BAUDRATE;
  if (dcb.ByteSize < 5 || dcb.ByteSize > 8) return IE_BYTESIZE;
  if (dcb.Parity > 4 || dcb.StopBits > 2) return IE_DEFAULT;
  return ConfigureDevice(dcb);
}

void HostCommDriver::CloseComm(std::int16_t id) {
  if (!Mine(id)) return;
  open_ = false;
  sink_ = {};
  events_.Reset();
  // LoseLine has closed a lost device already. The lost name and identity are kept here for the
  // next OpenComm.
  if (!lost_) CloseDevice();
  lost_ = false;
  lost_notice_ = false;
  open_device_.clear();
  rx_.Clear();
  out_.clear();
  RemoveNotificationSource(this);
}

void HostCommDriver::FlushComm(std::int16_t id, int queue) {
  if (!Mine(id)) return;
  if (queue == 0) out_.clear();
  if (queue == 1) rx_.Clear();
  if (!lost_ && (queue == 0 || queue == 1)) PurgeDevice(queue);
}

std::int16_t HostCommDriver::GetCommError(std::int16_t id, ComStat* stat) {
  if (stat != nullptr) *stat = ComStat{};
  if (!Mine(id)) return IE_BADID;
  std::uint16_t device_errors = 0;
  std::size_t in_queue = 0;
  std::size_t out_queue = 0;
  if (!lost_) DeviceStatus(device_errors, in_queue, out_queue);
  if (stat != nullptr) {
    stat->cbInQue = Clamp16(rx_.size() + in_queue);
    stat->cbOutQue = Clamp16(lost_ ? 0 : out_.size() + out_queue);
  }
  // Reading clears the stored errors, but CE_IOE is added again on every call while the line is
  // lost.
  const std::uint16_t word = std::exchange(error_word_, std::uint16_t{0}) | device_errors;
  return static_cast<std::int16_t>(lost_ ? (word | CE_IOE) : word);
}

void HostCommDriver::SetCommEventMask(std::int16_t id, std::uint16_t mask) {
  if (!Mine(id)) return;
  events_.SetMask(mask);
}

std::uint16_t HostCommDriver::GetCommEventMask(std::int16_t id, std::uint16_t clear) {
  if (!Mine(id)) return 0;
  return events_.Take(clear);
}

void HostCommDriver::EnableCommNotification(std::int16_t id, CommNotifySink sink, std::int16_t, std::int16_t) {
  // Only event notifications exist here; the thresholds select nothing.
  if (!Mine(id)) return;
  sink_ = std::move(sink);
}

std::int16_t HostCommDriver::ReadComm(std::int16_t id, std::uint8_t* buf, std::int16_t max) {
  if (!Mine(id) || max <= 0) return 0;
  // A read takes what waits, as the old driver's queue always held what had arrived.
  if (rx_.empty() && !lost_ && !device_found_empty_) TakeArrivals();
  if (rx_.empty()) return lost_ ? -1 : 0;
  return static_cast<std::int16_t>(rx_.Take(buf, static_cast<std::size_t>(max)));
}

std::int16_t HostCommDriver::WriteComm(std::int16_t id, const std::uint8_t* buf, std::int16_t count) {
  if (!Mine(id) || count <= 0) return 0;
  if (lost_) return -1;
  // The whole count is accepted whatever the device can take at the moment.
  out_.insert(out_.end(), buf, buf + count);
  return count;
}

// Bytes from the device into the receive queue, as far as it has room.
std::size_t HostCommDriver::TakeArrivals() {
  std::size_t taken = 0;
  std::uint8_t buf[4096];
  read_short_ = false;
  while (open_ && !lost_ && rx_.room() > 0) {
    const std::size_t room = std::min(rx_.room(), sizeof buf);
    const long n = ReadDevice(buf, room);
    if (n < 0) {
      LoseLine();
      break;
    }
    if (n > 0) {
      rx_.Append(buf, static_cast<std::size_t>(n));
      taken += static_cast<std::size_t>(n);
    }
    if (static_cast<std::size_t>(n) < room) {
      read_short_ = true;
      break;
    }
  }
  return taken;
}

void HostCommDriver::SendWaiting() {
  while (open_ && !lost_ && !out_.empty()) {
    const long n = WriteDevice(out_.data(), out_.size());
    if (n < 0) {
      LoseLine();
      return;
    }
    // The device takes no more for now; the rest stays queued for the next call.
    if (n == 0) return;
    out_.erase(out_.begin(), out_.begin() + n);
    sending_ = true;
  }
}

void HostCommDriver::LoseLine() {
  if (lost_) return;
  lost_ = true;
  lost_name_ = open_name_;
  lost_trace_ = trace_;
  lost_notice_ = true;
  error_word_ |= CE_IOE;
  out_.clear();
  // Closing the device ends its notifications: a hung-up descriptor is always "readable".
  CloseDevice();
}

// Events outside the mask are not recorded; a notification goes out only while a sink is set.
void HostCommDriver::Raise(std::uint16_t event) {
  if (!open_ || !events_.Raise(event)) return;
  // Without a sink the event stays recorded for GetCommEventMask.
  if (!sink_) return;
  // The sink may stop or replace itself (a handler that closes the port).
  CommNotifySink sink = sink_;
  sink(id_, CN_EVENT);
}

void HostCommDriver::DeliverNotifications() {
  if (!open_) return;
  // A handler called by Raise may close the port or open it anew; the saved identifier lets the
  // check below stop work begun for the old opening.
  const std::int16_t id = id_;
  if (!lost_ && !ServiceDevice()) LoseLine();
  if (lost_) {
    // The loss is announced once, as a receive event, so that a handler which then reads or asks
    // for the status learns of it.
    if (std::exchange(lost_notice_, false)) Raise(EV_RXCHAR);
    return;
  }
  if (TakeArrivals() > 0 || lost_) Raise(EV_RXCHAR);
  if (!Mine(id) || lost_) return;
  SendWaiting();
  // EV_TXEMPTY needs something sent, an empty queue and a drained device; clearing sending_ first
  // makes it come once per batch.
  if (sending_ && out_.empty() && !lost_ && OutputDrained()) {
    sending_ = false;
    Raise(EV_TXEMPTY);
  }
}

void HostCommDriver::DeliverReady(const Readiness& ready) {
  if (!open_) return;
  const std::int16_t id = id_;
  if (!lost_ && ready.hung_up) LoseLine();
  if (lost_) {
    if (std::exchange(lost_notice_, false)) Raise(EV_RXCHAR);
    return;
  }
  if (ready.readable) {
    const std::size_t taken = TakeArrivals();
    if (taken > 0 || lost_) {
      device_found_empty_ = read_short_ && !lost_;
      Raise(EV_RXCHAR);
      device_found_empty_ = false;
    }
  }
  if (!Mine(id) || lost_) return;
  SendWaiting();
  if (sending_ && out_.empty() && !lost_ && OutputDrained()) {
    sending_ = false;
    Raise(EV_TXEMPTY);
  }
}

void HostCommDriver::CollectWaitObjects(std::vector<WaitObject>& objects, std::chrono::milliseconds& at_most) {
  if (!open_) return;
  if (lost_) {
    // A zero wait lets the pending loss notice be delivered at once.
    if (lost_notice_) at_most = std::chrono::milliseconds(0);
    return;
  }
  // Sending before the wait gets newly queued bytes out without needing an event first, and may
  // itself discover the loss.
  SendWaiting();
  if (lost_) {
    at_most = std::chrono::milliseconds(0);
    return;
  }
  DeviceWaitObjects(objects, !out_.empty(), sending_, at_most);
}

}  // namespace tvu
