#pragma once
// The communications driver that TSerial sits on: the operations of the old 16-bit
// communications interface, with its device control block and status record. The host
// driver (serial/qt) maps them onto QSerialPort; the test driver records them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tvu {

// Driver error codes (negative results of OpenComm and SetCommState).
enum : std::int16_t {
  IE_BADID = -1,
  IE_OPEN = -2,
  IE_NOPEN = -3,
  IE_MEMORY = -4,
  IE_DEFAULT = -5,
  IE_HARDWARE = -10,
  IE_BYTESIZE = -11,
  IE_BAUDRATE = -12,
};

// Bits of the error word GetCommError returns.
enum : std::uint16_t {
  CE_RXOVER = 0x0001,    // the receive queue was full: bytes were lost
  CE_OVERRUN = 0x0002,   // the hardware lost a byte before the driver took it
  CE_RXPARITY = 0x0004,  // a byte arrived with a parity error
  CE_FRAME = 0x0008,     // a framing error
  CE_BREAK = 0x0010,     // a break condition
  CE_TXFULL = 0x0100,    // the transmit queue was full: bytes were not accepted
  // An I/O error: the device went away (adapter unplugged, the far side of a pseudo-terminal
  // closed). Unlike the other bits it is reported by every status read until the port is closed,
  // and reads and writes fail: the line does not come back on this opening.
  CE_IOE = 0x0400,
};

// Event bits of the event mask.
enum : std::uint16_t { EV_RXCHAR = 0x0001, EV_TXEMPTY = 0x0004 };
// Notification code carried in the low word of the notification's parameter.
enum : std::uint16_t { CN_RECEIVE = 0x0001, CN_TRANSMIT = 0x0002, CN_EVENT = 0x0004 };

// Flag bits of the DCB's flag word.
enum : std::uint16_t {
  fBinary = 0x0001,
  fRtsDisable = 0x0002,
  fParity = 0x0004,
  fOutxCtsFlow = 0x0008,
  fOutxDsrFlow = 0x0010,
  fDtrDisable = 0x0080,
  fOutX = 0x0100,
  fInX = 0x0200,
  fPeChar = 0x0400,
  fNull = 0x0800,
  fChEvt = 0x1000,
  fDtrflow = 0x2000,
  fRtsflow = 0x4000,
};

// The device control block handed to SetCommState.
struct Dcb {
  std::uint8_t Id = 0;
  std::uint16_t BaudRate = 0;
  std::uint8_t ByteSize = 0;
  std::uint8_t Parity = 0;
  std::uint8_t StopBits = 0;
  std::uint16_t RlsTimeout = 0;
  std::uint16_t CtsTimeout = 0;
  std::uint16_t DsrTimeout = 0;
  std::uint16_t Flags = 0;
  char XonChar = 0;
  char XoffChar = 0;
  std::uint16_t XonLim = 0;
  std::uint16_t XoffLim = 0;
  char PeChar = 0;
  char EofChar = 0;
  char EvtChar = 0;
  std::uint16_t TxDelay = 0;
};

// Status record filled by GetCommError.
struct ComStat {
  std::uint8_t Status = 0;
  std::uint16_t cbInQue = 0;
  std::uint16_t cbOutQue = 0;
};

// Where notifications go: (port identifier, notification parameter). The driver calls it on
// the application's one thread, never from inside one of its own operations' callers' stack
// in a way that re-enters TSerial mid-operation (host: from the event loop; test: when the
// test delivers them).
using CommNotifySink = std::function<void(std::int16_t id, std::uint32_t lparam)>;

class CommDriver {
 public:
  virtual ~CommDriver() = default;
  // Why the last OpenComm failed, in lines the operator can act on (the device tried, the
  // system's reason, what to do); empty when the driver cannot tell.
  virtual std::vector<std::string> OpenProblemLines() const { return {}; }
  // After a lost line: why the device that went can never be told to be back (a bare
  // pseudo-terminal, a device without a stable name); empty while it may come back.
  virtual std::string LostLineNeverBack() const { return {}; }
  // A new run opens the port afresh: a device lost by an earlier run is not looked for.
  virtual void ForgetLostLine() {}
  // Port identifier (0 or more) or a negative IE_ code. `name` is "COM1" .. "COM9".
  virtual std::int16_t OpenComm(const std::string& name, std::uint16_t rx_queue, std::uint16_t tx_queue) = 0;
  virtual std::int16_t SetCommState(const Dcb& dcb) = 0;
  virtual void CloseComm(std::int16_t id) = 0;
  // queue 0: transmit, 1: receive.
  virtual void FlushComm(std::int16_t id, int queue) = 0;
  // Fills the status record; returns the error word (cleared in the driver by this call).
  virtual std::int16_t GetCommError(std::int16_t id, ComStat* stat) = 0;
  virtual void SetCommEventMask(std::int16_t id, std::uint16_t mask) = 0;
  // The event word (bits since the last call); `clear` bits are cleared in the driver.
  virtual std::uint16_t GetCommEventMask(std::int16_t id, std::uint16_t clear) = 0;
  // sink empty: stop all notifications. Thresholds of -1 disable that kind.
  virtual void EnableCommNotification(std::int16_t id, CommNotifySink sink, std::int16_t rx_threshold,
                                      std::int16_t tx_threshold) = 0;
  // Count read (0 when nothing waits), negative on a line error: the caller asks GetCommError why.
  // At most the receive queue size given to OpenComm waits; bytes beyond it are lost (CE_RXOVER).
  virtual std::int16_t ReadComm(std::int16_t id, std::uint8_t* buf, std::int16_t max) = 0;
  // Count accepted, negative when the device cannot take any (GetCommError says why).
  virtual std::int16_t WriteComm(std::int16_t id, const std::uint8_t* buf, std::int16_t count) = 0;
};

}  // namespace tvu
