#pragma once
// TSerial: one COM port with its line settings as properties, opening and closing, error
// reporting by a selectable mode, notification-driven reception with an optional framed
// message mode, and byte writes. It raises no exceptions.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "base/short_text.h"
#include "serial/comm_driver.h"

namespace tvu {

using sPorts = std::int8_t;  // 1..9 (not enforced: the driver refuses what it lacks)
enum eParity : std::uint8_t { paNone, PaOdd, paEven, paMark, paSpace };
enum eDataBits : std::uint8_t { d7bit, d8bit };
enum eStopBits : std::uint8_t { st1bit, st2bit };
enum eFlowControl : std::uint8_t { fcNone, fcRTS_CTS, fcDTR_DSR, fcXON_XOF };
enum eOpModes : std::uint8_t { rxNormal, rxMessage };
enum eNotifyErr : std::uint8_t { neDialog, neEvent, neNone };

class TSerial;
using TNotifyEvent = std::function<void(TSerial& sender)>;
using TMessageEvent = std::function<void(TSerial& sender, ShortText rx_message)>;
// Shows an error message box with one OK button (the front end decides how).
using MessageBoxHook = std::function<void(const std::string& message)>;

struct CommErrorEntry {
  std::int16_t code;
  const char* message;
};
// The driver error table, searched in this order.
extern const std::array<CommErrorEntry, 8> kCommErrorTable;
// The valid baud rates, in this order.
extern const std::array<std::uint16_t, 10> kValidBaudRates;

class TSerial {
 public:
  // `driver` must outlive the component. `message_box` shows error boxes (may be empty: nothing shown).
  explicit TSerial(CommDriver& driver, MessageBoxHook message_box = {});
  ~TSerial();
  TSerial(const TSerial&) = delete;
  TSerial& operator=(const TSerial&) = delete;

  // Published properties.
  sPorts Port() const { return port_; }
  void SetPort(sPorts v);
  std::uint16_t Baudrate() const { return baud_; }
  void SetBaudrate(std::uint16_t v);
  eParity Parity() const { return parity_; }
  void SetParity(eParity v);
  eDataBits DataBits() const { return data_bits_; }
  void SetDataBits(eDataBits v);
  eStopBits StopBits() const { return stop_bits_; }
  void SetStopBits(eStopBits v);
  std::uint16_t RxQueueSize() const { return rx_queue_size_; }
  void SetRxQueueSize(std::uint16_t v);
  std::uint16_t TxQueueSize() const { return tx_queue_size_; }
  void SetTxQueueSize(std::uint16_t v);
  eFlowControl FlowMode() const { return flow_mode_; }
  void SetFlowMode(eFlowControl v);
  bool CheckParity() const { return check_parity_; }
  void SetCheckParity(bool v);
  std::int16_t RxWaiting();
  std::int16_t TxWaiting();
  eOpModes RxEventMode() const { return rx_event_mode_; }
  void SetRxEventMode(eOpModes v) { rx_event_mode_ = v; }
  char MessageStartChar() const { return message_start_char_; }
  void SetMessageStartChar(char c) { message_start_char_ = c; }
  char MessageEndChar() const { return message_end_char_; }
  void SetMessageEndChar(char c) { message_end_char_ = c; }
  std::uint16_t MessageAppendCount() const { return message_append_count_; }
  void SetMessageAppendCount(std::uint16_t v) { message_append_count_ = v; }
  eNotifyErr NotifyErrors() const { return notify_errors_; }
  void SetNotifyErrors(eNotifyErr v) { notify_errors_ = v; }
  std::int16_t ErrorCode() const { return error_code_; }
  // True once the driver reported that the device went away on this opening (USB adapter
  // unplugged, the other side of a pseudo-terminal closed); false again after the next open.
  bool LineLost() const { return line_lost_; }
  // Why a lost line can never be taken back (the driver's word); empty while it may come back.
  std::string LostLineNeverBack() const { return driver_.LostLineNeverBack(); }
  void ForgetLostLine() { driver_.ForgetLostLine(); }

  TNotifyEvent OnRxData;
  TNotifyEvent OnTxEmpty;
  TMessageEvent OnMessage;
  TNotifyEvent OnError;

  // Public.
  bool Open() const { return open_; }
  void SetOpen(bool v);
  void FlushTxQueue();
  void FlushRxQueue();
  void SendByte(std::uint8_t value);
  void SendString(std::string_view s);
  // One byte into c (a byte kept behind a zero byte first); returns 1, 0 when nothing waits,
  // negative on a line error.
  std::int16_t ReadChar(char& c);
  // Up to 255 bytes; the text up to the first zero byte, cut to `max_len`, goes into s. The bytes
  // behind a zero byte are kept for the next read (ReadString or ReadChar), which takes them
  // before asking the driver again. Returns how many bytes this read took (the zero byte that
  // ended the text included), 0 when nothing waits, negative on a line error. s is untouched when
  // nothing came.
  std::int16_t ReadString(std::string& s, std::size_t max_len = kShortTextMax);

  // The hidden window's procedure: a notification (port identifier, parameter).
  void WndProc(std::int16_t wparam, std::uint32_t lparam);

  // For tests and status texts.
  std::int16_t PortHandle() const { return port_handle_; }
  const Dcb& PortDCB() const { return dcb_; }
  std::uint8_t MessageState() const { return message_state_; }
  const ShortText& MessageText() const { return message_text_; }

 private:
  void OpenClose(bool enable);
  void SetupDCB();
  void EnableEvents();
  void ReportError();
  void ShowCommError(std::int16_t code);
  void UpdateStatus();
  void AssembleMessage(char c);
  void NoteError(std::int16_t error_word);

  CommDriver& driver_;
  MessageBoxHook message_box_;

  sPorts port_ = 1;
  std::uint16_t baud_ = 9600;
  eParity parity_ = paNone;
  eDataBits data_bits_ = d7bit;
  eStopBits stop_bits_ = st1bit;
  bool open_ = false;
  std::uint16_t rx_queue_size_ = 1024;
  std::uint16_t tx_queue_size_ = 1024;
  eFlowControl flow_mode_ = fcNone;
  bool check_parity_ = true;
  eOpModes rx_event_mode_ = rxNormal;
  char message_start_char_ = 2;
  char message_end_char_ = 3;
  std::uint16_t message_append_count_ = 0;
  eNotifyErr notify_errors_ = neDialog;
  std::int16_t error_code_ = 0;
  std::int16_t port_handle_ = 0;
  Dcb dcb_{};
  ComStat port_status_{};
  std::uint8_t message_state_ = 0;
  std::uint16_t append_left_ = 0;
  ShortText message_text_;
  bool line_lost_ = false;
  // Bytes a read took from the driver behind a zero byte: the next read starts with them.
  std::string held_;
};

}  // namespace tvu
