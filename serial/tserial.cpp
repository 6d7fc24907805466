#include "serial/tserial.h"

#include <algorithm>
#include <utility>

namespace tvu {

const std::array<CommErrorEntry, 8> kCommErrorTable{{
    {IE_BADID, "Invalid device ID"},
    {IE_BAUDRATE, "Invalid baudrate"},
    {IE_BYTESIZE, "Invalid byte size"},
    {IE_DEFAULT, "Invalid default parameters"},
    {IE_HARDWARE, "Hardware port not available"},
    {IE_MEMORY, "Failed to allocate queues"},
    {IE_NOPEN, "The device is not open"},
    {IE_OPEN, "The device is already open"},
}};

const std::array<std::uint16_t, 10> kValidBaudRates{300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600};

namespace {

constexpr std::uint16_t kRxTxEvents = EV_RXCHAR | EV_TXEMPTY;
constexpr int kTransmitQueue = 0;
constexpr int kReceiveQueue = 1;
constexpr std::int16_t kReadChunk = 255;
constexpr std::uint16_t kHandshakeTimeoutMs = 10000;

// Handlers may reassign or clear themselves while they run, so each call goes through a copy.
template <class Handler, class... Args>
void Raise(const Handler& handler, Args&&... args) {
  if (!handler) return;
  Handler copy = handler;
  copy(std::forward<Args>(args)...);
}

std::int16_t ClampCount(std::size_t count) {
  return static_cast<std::int16_t>(std::min<std::size_t>(count, 0x7FFF));
}

}  // namespace

TSerial::TSerial(CommDriver& driver, MessageBoxHook message_box)
    : driver_(driver), message_box_(std::move(message_box)) {}

TSerial::~TSerial() { OpenClose(false); }

// --- property writes ---------------------------------------------------------

void TSerial::SetPort(sPorts v) {
  if (v == port_) return;
  port_ = v;
  OpenClose(open_);
}

void TSerial::SetBaudrate(std::uint16_t v) {
  if (std::find(kValidBaudRates.begin(), kValidBaudRates.end(), v) == kValidBaudRates.end()) {
    // Shown whatever NotifyErrors says: this is a programming or operator mistake, not a driver failure.
    if (message_box_) message_box_("Baudrate is not valid");
    return;
  }
  if (v == baud_) return;
  baud_ = v;
  OpenClose(open_);
}

void TSerial::SetParity(eParity v) {
  if (v == parity_) return;
  parity_ = v;
  OpenClose(open_);
}

void TSerial::SetDataBits(eDataBits v) {
  if (v == data_bits_) return;
  data_bits_ = v;
  OpenClose(open_);
}

void TSerial::SetStopBits(eStopBits v) {
  if (v == stop_bits_) return;
  stop_bits_ = v;
  OpenClose(open_);
}

// The queue sizes only reach the driver through OpenComm, so a write always re-opens.
void TSerial::SetRxQueueSize(std::uint16_t v) {
  rx_queue_size_ = v;
  OpenClose(open_);
}

void TSerial::SetTxQueueSize(std::uint16_t v) {
  tx_queue_size_ = v;
  OpenClose(open_);
}

void TSerial::SetFlowMode(eFlowControl v) {
  if (v == flow_mode_) return;
  flow_mode_ = v;
  OpenClose(open_);
}

void TSerial::SetCheckParity(bool v) {
  if (v == check_parity_) return;
  check_parity_ = v;
  OpenClose(open_);
}

void TSerial::SetOpen(bool v) { OpenClose(v); }

std::int16_t TSerial::RxWaiting() {
  UpdateStatus();
  // Bytes kept behind a zero byte are waiting too.
  return ClampCount(port_status_.cbInQue + held_.size());
}

std::int16_t TSerial::TxWaiting() {
  UpdateStatus();
  return ClampCount(port_status_.cbOutQue);
}

// --- opening and closing -------------------------------------------------------

void TSerial::OpenClose(bool enable) {
  if (open_) {
    driver_.FlushComm(port_handle_, kTransmitQueue);
    driver_.FlushComm(port_handle_, kReceiveQueue);
    driver_.EnableCommNotification(port_handle_, {}, 0, 0);
    driver_.CloseComm(port_handle_);
    open_ = false;
  }
  held_.clear();
  if (enable) {
    const std::string name = "COM" + std::to_string(static_cast<int>(port_));
    const std::int16_t result = driver_.OpenComm(name, rx_queue_size_, tx_queue_size_);
    if (result < 0) {
      // PortHandle keeps its old value; the component stays closed.
      error_code_ = result;
      ReportError();
    } else {
      port_handle_ = result;
      dcb_.Id = static_cast<std::uint8_t>(result & 0xFF);
      dcb_.XonLim = static_cast<std::uint16_t>(rx_queue_size_ / 3);
      dcb_.XoffLim = static_cast<std::uint16_t>(tx_queue_size_ / 3);
      open_ = true;
      line_lost_ = false;
      SetupDCB();
      EnableEvents();
    }
  }
  UpdateStatus();
}

void TSerial::SetupDCB() {
  dcb_.BaudRate = baud_;
  dcb_.ByteSize = data_bits_ == d8bit ? 8 : 7;
  dcb_.Parity = static_cast<std::uint8_t>(parity_);
  dcb_.StopBits = stop_bits_ == st2bit ? 2 : 0;

  dcb_.RlsTimeout = 0;
  dcb_.CtsTimeout = 0;
  dcb_.DsrTimeout = 0;
  dcb_.Flags = fBinary;
  switch (flow_mode_) {
    case fcRTS_CTS:
      dcb_.Flags |= fOutxCtsFlow | fRtsflow;
      dcb_.CtsTimeout = kHandshakeTimeoutMs;
      dcb_.DsrTimeout = kHandshakeTimeoutMs;
      break;
    case fcDTR_DSR:
      dcb_.Flags |= fOutxDsrFlow | fDtrflow;
      break;
    case fcXON_XOF:
      dcb_.Flags |= fOutX | fInX;
      break;
    case fcNone:
      break;
  }
  if (check_parity_) dcb_.Flags |= fParity;

  dcb_.XonChar = 0x11;
  dcb_.XoffChar = 0x13;
  dcb_.PeChar = '?';
  dcb_.EofChar = 0;
  dcb_.EvtChar = 0;
  dcb_.TxDelay = 0;

  if (open_) {
    // A failed set-up leaves the port open with whatever line state the driver kept.
    error_code_ = driver_.SetCommState(dcb_);
    if (error_code_ < 0) ReportError();
  }
}

void TSerial::EnableEvents() {
  driver_.SetCommEventMask(port_handle_, kRxTxEvents);
  // Only event notifications: no receive or transmit threshold ones.
  driver_.EnableCommNotification(
      port_handle_, [this](std::int16_t id, std::uint32_t lparam) { WndProc(id, lparam); }, -1, -1);
}

void TSerial::ReportError() {
  switch (notify_errors_) {
    case neDialog:
      ShowCommError(error_code_);
      break;
    case neEvent:
      Raise(OnError, *this);
      break;
    case neNone:
      break;
  }
}

void TSerial::ShowCommError(std::int16_t code) {
  if (!message_box_) return;
  for (const CommErrorEntry& entry : kCommErrorTable) {
    if (entry.code == code) message_box_(entry.message);
  }
}

// While closed the handle is 0 or stale: the snapshot is simply empty then.
void TSerial::UpdateStatus() {
  if (!open_) {
    port_status_ = ComStat{};
    return;
  }
  NoteError(driver_.GetCommError(port_handle_, &port_status_));
}

// The error word is not kept, except for the one error that does not pass: the device is gone.
void TSerial::NoteError(std::int16_t error_word) {
  if (error_word > 0 && (error_word & CE_IOE) != 0) line_lost_ = true;
}

void TSerial::FlushTxQueue() {
  if (open_) driver_.FlushComm(port_handle_, kTransmitQueue);
}

void TSerial::FlushRxQueue() {
  held_.clear();
  if (open_) driver_.FlushComm(port_handle_, kReceiveQueue);
}

// --- data path ----------------------------------------------------------------

void TSerial::SendByte(std::uint8_t value) {
  if (!open_) return;
  // A refused byte is not sent again; the status read only finds out whether the device is gone.
  if (driver_.WriteComm(port_handle_, &value, 1) < 0) UpdateStatus();
}

void TSerial::SendString(std::string_view s) {
  if (!open_) return;
  // Every byte goes out, zero bytes included; the count, not a terminator, says how many.
  const std::string text = Cut(s);
  driver_.WriteComm(port_handle_, reinterpret_cast<const std::uint8_t*>(text.data()),
                    static_cast<std::int16_t>(text.size()));
  UpdateStatus();
}

std::int16_t TSerial::ReadChar(char& c) {
  if (!open_) return 0;
  if (!held_.empty()) {
    c = held_.front();
    held_.erase(0, 1);
    return 1;
  }
  std::uint8_t byte = 0;
  const std::int16_t n = driver_.ReadComm(port_handle_, &byte, 1);
  if (n == 1) c = static_cast<char>(byte);
  if (n < 0) UpdateStatus();
  return n;
}

std::int16_t TSerial::ReadString(std::string& s, std::size_t max_len) {
  if (!open_) return 0;
  std::string got;
  if (!held_.empty()) {
    got.swap(held_);
  } else {
    std::array<std::uint8_t, kReadChunk> buf{};
    const std::int16_t n = driver_.ReadComm(port_handle_, buf.data(), kReadChunk);
    if (n < 0) {
      // The bytes of a failed read are gone; the status says whether the device went with them.
      UpdateStatus();
      return n;
    }
    if (n == 0) return 0;
    got.assign(reinterpret_cast<const char*>(buf.data()), std::min<std::size_t>(static_cast<std::size_t>(n), kReadChunk));
  }
  // A zero byte ends the text; what follows it is kept for the next read, never dropped (a unit
  // may send "ERASE COMPLETE", a zero byte and "SEND BLOCK" in one burst).
  const std::size_t zero = got.find('\0');
  if (zero == std::string::npos) {
    s.assign(got, 0, std::min(got.size(), max_len));
    return static_cast<std::int16_t>(got.size());
  }
  s.assign(got, 0, std::min(zero, max_len));
  held_.assign(got, zero + 1);
  return static_cast<std::int16_t>(zero + 1);
}

void TSerial::WndProc(std::int16_t wparam, std::uint32_t lparam) {
  // A notification for an earlier opening (or arriving after a close) is not ours.
  if (!open_ || wparam != port_handle_) return;
  if ((lparam & 0xFFFFu) != CN_EVENT) return;
  const std::uint16_t events = driver_.GetCommEventMask(port_handle_, kRxTxEvents);
  if (events & EV_RXCHAR) {
    if (rx_event_mode_ == rxNormal) {
      Raise(OnRxData, *this);
    } else if (OnMessage) {
      char c = 0;
      while (ReadChar(c) > 0) AssembleMessage(c);
    }
  }
  if (events & EV_TXEMPTY) Raise(OnTxEmpty, *this);
}

void TSerial::AssembleMessage(char c) {
  const std::string_view one(&c, 1);
  if (message_state_ == 2) {
    message_text_ += one;
    if (append_left_ > 0) --append_left_;
    if (append_left_ == 0) {
      message_state_ = 3;
      Raise(OnMessage, *this, message_text_);
    }
    return;
  }
  if (c == message_start_char_) {
    message_state_ = 1;
    message_text_ = one;
    return;
  }
  if (c == message_end_char_) {
    if (message_state_ != 1) return;
    message_text_ += one;
    message_state_ = 2;
    if (message_append_count_ == 0) {
      message_state_ = 3;
      Raise(OnMessage, *this, message_text_);
    } else {
      append_left_ = message_append_count_;
    }
    return;
  }
  if (message_state_ == 1) message_text_ += one;
}

}  // namespace tvu
