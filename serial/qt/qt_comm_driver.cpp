#include "serial/qt/qt_comm_driver.h"

#include <QByteArray>
#include <QSerialPort>
#include <QString>

#include <algorithm>
#include <utility>

#include "serial/ports/port_map.h"
#include "serial/qt/qt_comm_platform.h"

namespace tvu {
namespace {

std::uint16_t Clamp16(std::size_t n) { return static_cast<std::uint16_t>(std::min<std::size_t>(n, 0xFFFF)); }

// Failures of QSerialPort::open in the driver's codes.
std::int16_t OpenFailureCode(QSerialPort::SerialPortError error) {
  switch (error) {
    case QSerialPort::DeviceNotFoundError:
      return IE_HARDWARE;
    case QSerialPort::PermissionError:  // busy or locked by another program
    case QSerialPort::OpenError:
      return IE_OPEN;
    default:
      return IE_DEFAULT;
  }
}

PortProblem NoDevice() {
  PortProblem p;
  p.kind = PortProblemKind::NoDevice;
  return p;
}

OpenAttempt Attempt(bool permission_error, bool held_elsewhere, std::string reason) {
  OpenAttempt a;
  a.permission_error = permission_error;
  a.held_elsewhere = held_elsewhere;
  a.reason = std::move(reason);
  return a;
}

}  // namespace

QtCommDriver::QtCommDriver() : port_(std::make_unique<QSerialPort>()) {
  QSerialPort* port = port_.get();
  QObject::connect(port, &QSerialPort::readyRead, port, [this] { TakeArrivals(); });
  QObject::connect(port, &QSerialPort::bytesWritten, port, [this](qint64) {
    if (port_->bytesToWrite() == 0) Raise(EV_TXEMPTY);
  });
  QObject::connect(port, &QSerialPort::errorOccurred, port,
                   [this](QSerialPort::SerialPortError e) { OnPortError(static_cast<int>(e)); });
}

QtCommDriver::~QtCommDriver() {
  sink_ = {};
  if (port_->isOpen()) port_->close();
}

void QtCommDriver::SetPortOverride(int n, std::string device) {
  // The program itself names the port's device anew (its own virtual unit came back on another
  // terminal): that is the port's device now, whatever the lost one was.
  if (!lost_name_.empty() && ComPortNumber(lost_name_) == n) ForgetLostLine();
  if (device.empty()) {
    overrides_.erase(n);
  } else {
    overrides_[n] = std::move(device);
  }
}

std::string QtCommDriver::DeviceFor(int n) const {
  if (const auto it = overrides_.find(n); it != overrides_.end()) return it->second;
  return ResolveComPort(n).device;
}

bool QtCommDriver::Mine(std::int16_t id) const { return open_ && id == id_; }

// Bytes go into the receive queue as far as it has room; the rest is lost, as on a full queue of
// the old driver. So a flooding line costs at most the queue.
void QtCommDriver::Enqueue(const QByteArray& got) {
  const auto size = static_cast<std::size_t>(got.size());
  const std::size_t keep = rx_.Append(reinterpret_cast<const std::uint8_t*>(got.constData()), size);
  if (keep < size) {
    overrun_bytes_ += size - keep;
    error_word_ |= CE_RXOVER;
  }
}

// Everything QSerialPort read leaves its buffer at once, so that buffer never grows either.
void QtCommDriver::TakeArrivals() {
  if (!open_ || lost_) return;
  const QByteArray got = port_->readAll();
  if (got.isEmpty()) return;
  Enqueue(got);
  Raise(EV_RXCHAR);
}

void QtCommDriver::OnPortError(int error) {
  if (!open_ || lost_) return;
  const auto e = static_cast<QSerialPort::SerialPortError>(error);
  // A resource error is QSerialPort's word for a device that went away. A hung-up terminal shows
  // as read errors instead, one after the other for as long as the descriptor stays open.
  if (e == QSerialPort::ResourceError ||
      ((e == QSerialPort::ReadError || e == QSerialPort::WriteError) && LineHungUp(*port_))) {
    LoseLine();
    return;
  }
  if (e == QSerialPort::ReadError) error_word_ |= CE_FRAME;
}

void QtCommDriver::ForgetLostLine() {
  lost_name_.clear();
  lost_trace_ = {};
  never_back_.clear();
}

void QtCommDriver::LoseLine() {
  lost_ = true;
  lost_name_ = open_name_;
  lost_trace_ = trace_;
  error_word_ |= CE_IOE;
  // What arrived before the line went can still be read.
  Enqueue(port_->readAll());
  // Closing the device ends its notifications: a hung-up descriptor is always "readable".
  port_->close();
  port_->clearError();
  // The loss may be found inside an operation of the program (a write); the reader is called
  // from the event loop, as for arriving bytes.
  QMetaObject::invokeMethod(
      port_.get(), [this, id = id_] {
        if (Mine(id) && lost_) Raise(EV_RXCHAR);
      },
      Qt::QueuedConnection);
}

// Events outside the mask are not recorded; a notification goes out only while a sink is set.
void QtCommDriver::Raise(std::uint16_t event) {
  if (!open_ || !events_.Raise(event)) return;
  if (!sink_) return;
  // The sink may stop or replace itself (a handler that closes the port).
  CommNotifySink sink = sink_;
  sink(id_, CN_EVENT);
}

std::int16_t QtCommDriver::Refuse(std::int16_t code, const std::string& name, PortProblem problem) {
  problem_ = std::move(problem);
  problem_.port_name = name;
  problem_.ports_file_problems = ReadPortsFile().problems;
  return code;
}

std::int16_t QtCommDriver::OpenComm(const std::string& name, std::uint16_t rx_queue, std::uint16_t) {
  // QSerialPort's transmit buffer grows as needed, so the transmit queue size is not passed on.
  if (open_) return IE_OPEN;
  problem_ = {};
  const auto number = ComPortNumber(name);
  if (!number) return Refuse(IE_HARDWARE, name, NoDevice());
  const std::string given = DeviceFor(*number);
  const DeviceToOpen choice = ChooseDeviceToOpen(name, given, lost_name_, lost_trace_);
  const bool returning = choice.returning;
  const std::string& device = choice.device;
  never_back_ = choice.never_back;
  if (device.empty()) return Refuse(IE_HARDWARE, name, NoDevice());
  if (const std::int16_t refused = CheckDeviceBeforeOpen(device); refused < 0) {
    return Refuse(refused, name, DiagnoseOpenFailure(device, Attempt(false, false, {})));
  }
  port_->setPortName(QString::fromStdString(device));
  if (!port_->open(QIODevice::ReadWrite)) {
    const QSerialPort::SerialPortError error = port_->error();
    const std::string reason = port_->errorString().toStdString();
    port_->clearError();
    return Refuse(OpenFailureCode(error), name,
                  DiagnoseOpenFailure(device, Attempt(error == QSerialPort::PermissionError, false, reason)));
  }
  if (!HoldDeviceExclusively(*port_)) {
    port_->close();
    port_->clearError();
    return Refuse(IE_OPEN, name, DiagnoseOpenFailure(device, Attempt(false, true, {})));
  }
  open_ = true;
  open_device_ = device;
  trace_ = returning ? RetraceReturned(lost_trace_, device) : TraceDevice(given, device);
  open_name_ = name;
  ForgetLostLine();
  id_ = next_id_;
  next_id_ = static_cast<std::int16_t>((next_id_ + 1) & 0x7FFF);
  events_.Reset();
  error_word_ = 0;
  lost_ = false;
  rx_.Reset(rx_queue);
  overrun_bytes_ = 0;
  sink_ = {};
  return id_;
}

std::int16_t QtCommDriver::SetCommState(const Dcb& dcb) {
  if (!open_ || lost_) return IE_NOPEN;
  if (dcb.Id != static_cast<std::uint8_t>(id_ & 0xFF)) return IE_BADID;
  if (dcb.BaudRate == 0) return IE_BAUDRATE;
  if (dcb.ByteSize < 5 || dcb.ByteSize > 8) return IE_BYTESIZE;
  if (dcb.Parity > 4 || (dcb.StopBits != 0 && dcb.StopBits != 1 && dcb.StopBits != 2)) return IE_DEFAULT;

  // Every setting is tried; the first refusal decides the result, and the port keeps what it took.
  std::int16_t result = 0;
  auto refused = [&](bool ok, std::int16_t code) {
    if (ok) return;
    port_->clearError();
    if (result == 0) result = code;
  };
  refused(port_->setBaudRate(dcb.BaudRate), IE_BAUDRATE);
  refused(port_->setDataBits(static_cast<QSerialPort::DataBits>(dcb.ByteSize)), IE_DEFAULT);
  static constexpr QSerialPort::Parity kParity[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                    QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                    QSerialPort::SpaceParity};
  refused(port_->setParity(kParity[dcb.Parity]), IE_DEFAULT);
  static constexpr QSerialPort::StopBits kStop[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                    QSerialPort::TwoStop};
  refused(port_->setStopBits(kStop[dcb.StopBits]), IE_DEFAULT);

  // QSerialPort has no DTR/DSR handshake; such a port runs without flow control. A device without
  // modem lines (a pseudo-terminal) may refuse any of this, which is not worth failing for.
  QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
  if (dcb.Flags & (fOutxCtsFlow | fRtsflow)) flow = QSerialPort::HardwareControl;
  if (dcb.Flags & (fOutX | fInX)) flow = QSerialPort::SoftwareControl;
  if (!port_->setFlowControl(flow)) port_->clearError();
  return result;
}

void QtCommDriver::CloseComm(std::int16_t id) {
  if (!Mine(id)) return;
  open_ = false;
  sink_ = {};
  events_.Reset();
  open_device_.clear();
  lost_ = false;
  rx_.Clear();
  if (port_->isOpen()) port_->close();
}

void QtCommDriver::FlushComm(std::int16_t id, int queue) {
  if (!Mine(id)) return;
  if (queue == 1) rx_.Clear();
  if (lost_) return;
  if (queue == 0) port_->clear(QSerialPort::Output);
  if (queue == 1) port_->clear(QSerialPort::Input);
}

std::int16_t QtCommDriver::GetCommError(std::int16_t id, ComStat* stat) {
  if (stat != nullptr) *stat = ComStat{};
  if (!Mine(id)) return IE_BADID;
  if (stat != nullptr) {
    stat->cbInQue = Clamp16(rx_.size());
    stat->cbOutQue = Clamp16(lost_ ? 0 : static_cast<std::size_t>(port_->bytesToWrite()));
  }
  const std::int16_t word = std::exchange(error_word_, static_cast<std::int16_t>(0));
  return lost_ ? static_cast<std::int16_t>(word | CE_IOE) : word;
}

void QtCommDriver::SetCommEventMask(std::int16_t id, std::uint16_t mask) {
  if (!Mine(id)) return;
  events_.SetMask(mask);
}

std::uint16_t QtCommDriver::GetCommEventMask(std::int16_t id, std::uint16_t clear) {
  if (!Mine(id)) return 0;
  return events_.Take(clear);
}

void QtCommDriver::EnableCommNotification(std::int16_t id, CommNotifySink sink, std::int16_t, std::int16_t) {
  // Only event notifications exist here; the thresholds select nothing.
  if (!Mine(id)) return;
  sink_ = std::move(sink);
}

std::int16_t QtCommDriver::ReadComm(std::int16_t id, std::uint8_t* buf, std::int16_t max) {
  if (!Mine(id) || max <= 0) return 0;
  if (rx_.empty()) return lost_ ? -1 : 0;
  return static_cast<std::int16_t>(rx_.Take(buf, static_cast<std::size_t>(max)));
}

std::int16_t QtCommDriver::WriteComm(std::int16_t id, const std::uint8_t* buf, std::int16_t count) {
  if (!Mine(id) || count <= 0) return 0;
  if (lost_) return -1;
  const qint64 n = port_->write(reinterpret_cast<const char*>(buf), count);
  if (n < 0) {
    port_->clearError();
    return -1;
  }
  return static_cast<std::int16_t>(n);
}

}  // namespace tvu
