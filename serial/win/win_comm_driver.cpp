#include "serial/win/win_comm_driver.h"

// After the driver's own headers: windows.h defines the old driver's codes (IE_, CE_, EV_) as
// macros of the same values.
#include <windows.h>

#include <algorithm>
#include <vector>

namespace tvu {
namespace {

constexpr DWORD kCommEvents = EV_RXCHAR | EV_TXEMPTY | EV_ERR;
constexpr DWORD kKnownErrors = CE_RXOVER | CE_OVERRUN | CE_RXPARITY | CE_FRAME | CE_BREAK | CE_TXFULL | CE_IOE;

// CreateFile's failures in the driver's codes: a port that is not there is a hardware error; one
// that another program holds (Windows says "access denied" for that) or that is locked is an
// open error.
std::int16_t OpenFailureCode(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_NAME:
      return IE_HARDWARE;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
    case ERROR_LOCK_VIOLATION:
      return IE_OPEN;
    default:
      return IE_DEFAULT;
  }
}

// The name of the object that marks a port as held by this program: the device path in upper
// case, without the characters a kernel object's name may not hold.
std::string PortClaimName(const std::string& path) {
  std::string name = "Local\\TVUflash.port.";
  for (const char c : path) {
    if (c == '\\') continue;
    name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return name;
}

HANDLE NewEvent() { return ::CreateEventA(nullptr, TRUE, FALSE, nullptr); }

}  // namespace

std::string WindowsDevicePath(const std::string& device) {
  if (device.rfind("\\\\", 0) == 0) return device;
  return "\\\\.\\" + device;
}

struct WinCommDriver::Port {
  HANDLE h = INVALID_HANDLE_VALUE;
  HANDLE claim = nullptr;            // the mark that this program holds the port
  OVERLAPPED read_ov{};
  OVERLAPPED write_ov{};
  OVERLAPPED wait_ov{};
  bool writing = false;              // a WriteFile is in progress
  std::vector<std::uint8_t> in_flight;
  bool waiting = false;              // a WaitCommEvent is in progress
  bool wait_works = true;            // false when the system refused to wait for comm events
  DWORD wait_events = 0;
  DWORD errors = 0;                  // error bits a status read for a read found, until reported

  bool Open() const { return h != INVALID_HANDLE_VALUE; }

  // True when the write in progress (if any) has ended; false when the device went away.
  bool FinishWrite(bool block) {
    if (!writing) return true;
    DWORD n = 0;
    if (::GetOverlappedResult(h, &write_ov, &n, block ? TRUE : FALSE)) {
      writing = false;
      in_flight.clear();
      return true;
    }
    const DWORD e = ::GetLastError();
    if (e == ERROR_IO_INCOMPLETE) return true;
    writing = false;
    in_flight.clear();
    return e == ERROR_OPERATION_ABORTED;
  }

  // Keeps a comm event wait in progress, so that the loop wakes when bytes arrive or the
  // transmit queue runs empty.
  void ArmWait() {
    if (waiting || !wait_works) return;
    // A wait that ends at once has nothing the loop needs to know beyond "look now": the driver
    // looks at every delivery anyway. Two tries keep a stream of ready events from spinning here.
    for (int tries = 0; tries < 2; ++tries) {
      wait_events = 0;
      ::ResetEvent(wait_ov.hEvent);
      if (::WaitCommEvent(h, &wait_events, &wait_ov)) continue;
      if (::GetLastError() == ERROR_IO_PENDING) {
        waiting = true;
        return;
      }
      wait_works = false;
      return;
    }
  }

  void FinishWait(bool block) {
    if (!waiting) return;
    DWORD n = 0;
    if (::GetOverlappedResult(h, &wait_ov, &n, block ? TRUE : FALSE)) {
      waiting = false;
      return;
    }
    if (::GetLastError() != ERROR_IO_INCOMPLETE) waiting = false;
  }
};

WinCommDriver::WinCommDriver() : port_(std::make_unique<Port>()) {}

WinCommDriver::~WinCommDriver() { CloseIfOpen(); }

std::int16_t WinCommDriver::OpenSystemDevice(const std::string& device, std::uint16_t rx_queue, std::uint16_t tx_queue) {
  const std::string path = WindowsDevicePath(device);
  // Windows itself refuses a second opening of a COM port; a system that lets it through (Wine
  // over a pseudo-terminal) still finds a port this program holds in another driver or process.
  HANDLE claim = ::CreateMutexA(nullptr, FALSE, PortClaimName(path).c_str());
  if (claim == nullptr) return IE_DEFAULT;
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(claim);
    return IE_OPEN;
  }
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(claim);
    return OpenFailureCode(error);
  }
  Port& p = *port_;
  p = Port{};
  p.h = h;
  p.claim = claim;
  p.read_ov.hEvent = NewEvent();
  p.write_ov.hEvent = NewEvent();
  p.wait_ov.hEvent = NewEvent();
  // The system's queues get the sizes the program asked for; a driver that keeps its own sizes
  // may refuse, which costs nothing.
  ::SetupComm(h, rx_queue, tx_queue);
  // Reads return at once with what waits; writes have no time-out.
  COMMTIMEOUTS t{};
  t.ReadIntervalTimeout = MAXDWORD;
  ::SetCommTimeouts(h, &t);
  ::SetCommMask(h, kCommEvents);
  ::PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);
  p.ArmWait();
  return 0;
}

std::int16_t WinCommDriver::ConfigureDevice(const Dcb& in) {
  Port& p = *port_;
  DCB d{};
  d.DCBlength = sizeof d;
  if (!::GetCommState(p.h, &d)) return IE_DEFAULT;
  d.BaudRate = in.BaudRate;
  d.ByteSize = in.ByteSize;
  d.Parity = in.Parity;      // NOPARITY .. SPACEPARITY in the same order
  d.StopBits = in.StopBits;  // ONESTOPBIT, ONE5STOPBITS, TWOSTOPBITS
  d.fBinary = TRUE;
  d.fParity = (in.Flags & fParity) != 0;
  d.fOutxCtsFlow = (in.Flags & fOutxCtsFlow) != 0;
  d.fOutxDsrFlow = (in.Flags & fOutxDsrFlow) != 0;
  d.fDtrControl = (in.Flags & fDtrDisable) ? DTR_CONTROL_DISABLE
                  : (in.Flags & fDtrflow)  ? DTR_CONTROL_HANDSHAKE
                                           : DTR_CONTROL_ENABLE;
  d.fRtsControl = (in.Flags & fRtsDisable) ? RTS_CONTROL_DISABLE
                  : (in.Flags & fRtsflow)  ? RTS_CONTROL_HANDSHAKE
                                           : RTS_CONTROL_ENABLE;
  d.fDsrSensitivity = FALSE;
  d.fTXContinueOnXoff = TRUE;
  d.fOutX = (in.Flags & fOutX) != 0;
  d.fInX = (in.Flags & fInX) != 0;
  d.fErrorChar = (in.Flags & fPeChar) != 0;
  d.fNull = (in.Flags & fNull) != 0;
  d.fAbortOnError = FALSE;
  d.XonChar = in.XonChar;
  d.XoffChar = in.XoffChar;
  d.XonLim = in.XonLim;
  d.XoffLim = in.XoffLim;
  d.ErrorChar = in.PeChar;
  d.EofChar = in.EofChar;
  d.EvtChar = in.EvtChar;
  if (::SetCommState(p.h, &d)) return 0;
  // A device without modem lines may refuse the handshake part alone; what counts is that the
  // line itself took the speed and the frame.
  DCB now{};
  now.DCBlength = sizeof now;
  if (::GetCommState(p.h, &now) && now.BaudRate == in.BaudRate && now.ByteSize == in.ByteSize &&
      now.Parity == in.Parity && now.StopBits == in.StopBits) {
    return 0;
  }
  return ::GetLastError() == ERROR_INVALID_PARAMETER && now.BaudRate != in.BaudRate ? IE_BAUDRATE : IE_DEFAULT;
}

void WinCommDriver::CloseDevice() {
  Port& p = *port_;
  if (!p.Open()) return;
  ::CancelIo(p.h);
  // Ends a comm event wait in progress.
  ::SetCommMask(p.h, 0);
  p.FinishWrite(true);
  p.FinishWait(true);
  ::CloseHandle(p.h);
  for (HANDLE e : {p.read_ov.hEvent, p.write_ov.hEvent, p.wait_ov.hEvent, p.claim}) {
    if (e != nullptr) ::CloseHandle(e);
  }
  p = Port{};
}

void WinCommDriver::PurgeDevice(int queue) {
  Port& p = *port_;
  if (!p.Open()) return;
  if (queue == 0) {
    ::PurgeComm(p.h, PURGE_TXABORT | PURGE_TXCLEAR);
    p.FinishWrite(true);
  } else {
    ::PurgeComm(p.h, PURGE_RXABORT | PURGE_RXCLEAR);
  }
}

long WinCommDriver::ReadDevice(std::uint8_t* buf, std::size_t max) {
  Port& p = *port_;
  if (!p.Open() || max == 0) return 0;
  // Only what is there is asked for: then the read ends at once whatever the system makes of
  // the time-outs (Wine waits for the whole count on an overlapped read).
  DWORD errors = 0;
  COMSTAT st{};
  if (!::ClearCommError(p.h, &errors, &st)) return -1;
  p.errors |= errors;
  if (st.cbInQue == 0) return 0;
  max = std::min<std::size_t>(max, st.cbInQue);
  DWORD n = 0;
  ::ResetEvent(p.read_ov.hEvent);
  if (!::ReadFile(p.h, buf, static_cast<DWORD>(max), nullptr, &p.read_ov)) {
    const DWORD e = ::GetLastError();
    if (e == ERROR_OPERATION_ABORTED) return 0;
    if (e != ERROR_IO_PENDING) return -1;
    // With time-outs that return at once this ends at once too.
  }
  if (!::GetOverlappedResult(p.h, &p.read_ov, &n, TRUE)) {
    return ::GetLastError() == ERROR_OPERATION_ABORTED ? 0 : -1;
  }
  return static_cast<long>(n);
}

long WinCommDriver::WriteDevice(const std::uint8_t* buf, std::size_t n) {
  Port& p = *port_;
  if (!p.Open()) return -1;
  if (!p.FinishWrite(false)) return -1;
  if (p.writing) return 0;
  p.in_flight.assign(buf, buf + n);
  ::ResetEvent(p.write_ov.hEvent);
  if (::WriteFile(p.h, p.in_flight.data(), static_cast<DWORD>(p.in_flight.size()), nullptr, &p.write_ov)) {
    p.in_flight.clear();
    return static_cast<long>(n);
  }
  if (::GetLastError() != ERROR_IO_PENDING) {
    p.in_flight.clear();
    return -1;
  }
  p.writing = true;
  return static_cast<long>(n);
}

bool WinCommDriver::ServiceDevice() {
  Port& p = *port_;
  if (!p.Open()) return false;
  if (!p.FinishWrite(false)) return false;
  p.FinishWait(false);
  return true;
}

bool WinCommDriver::OutputDrained() {
  Port& p = *port_;
  if (!p.Open() || p.writing) return false;
  DWORD errors = 0;
  COMSTAT st{};
  if (!::ClearCommError(p.h, &errors, &st)) return true;
  return st.cbOutQue == 0;
}

void WinCommDriver::DeviceStatus(std::uint16_t& errors, std::size_t& in_queue, std::size_t& out_queue) {
  Port& p = *port_;
  DWORD e = 0;
  COMSTAT st{};
  if (!p.Open() || !::ClearCommError(p.h, &e, &st)) return;
  errors = static_cast<std::uint16_t>((e | p.errors) & kKnownErrors);
  p.errors = 0;
  in_queue = st.cbInQue;
  out_queue = std::max<std::size_t>(st.cbOutQue, p.writing ? p.in_flight.size() : 0);
}

void WinCommDriver::DeviceWaitObjects(std::vector<WaitObject>& objects, bool unsent, bool draining,
                                      std::chrono::milliseconds& at_most) {
  Port& p = *port_;
  if (!p.Open()) return;
  p.ArmWait();
  if (p.waiting) objects.push_back(WaitObject{reinterpret_cast<std::intptr_t>(p.wait_ov.hEvent), false});
  if (p.writing) objects.push_back(WaitObject{reinterpret_cast<std::intptr_t>(p.write_ov.hEvent), false});
  // The last bytes leaving the device, or a system that does not wait for comm events: look
  // again soon instead of waiting for an event that may not come.
  const auto soon = std::chrono::milliseconds(2);
  if (((unsent || draining) && !p.writing) || !p.waiting) at_most = std::min(at_most, soon);
}

}  // namespace tvu
