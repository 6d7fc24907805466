#include "serial/win/win_comm_driver.h"

// After the driver's own headers: windows.h defines the old driver's codes (IE_, CE_, EV_) as
// macros of the same values.
#include <windows.h>

#include <algorithm>

#include "base/wide_text_win.h"

namespace tvu {
namespace {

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

// The system's words for an error code, without the line end it puts after them.
std::string SystemMessage(DWORD error) {
  char text[512] = {};
  const DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                   sizeof text, nullptr);
  std::string s(text, n);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.')) s.pop_back();
  return s.empty() ? "error " + std::to_string(error) : s;
}

}  // namespace

std::string WindowsDevicePath(const std::string& device) {
  if (device.rfind("\\\\", 0) == 0) return device;
  return "\\\\.\\" + device;
}

struct WinCommDriver::Port {
  HANDLE h = INVALID_HANDLE_VALUE;
  HANDLE claim = nullptr;  // the mark that this program holds the port
  DWORD errors = 0;        // error bits a status read for a read found, until reported

  bool Open() const { return h != INVALID_HANDLE_VALUE; }
};

WinCommDriver::WinCommDriver() : port_(std::make_unique<Port>()) {}

WinCommDriver::~WinCommDriver() { CloseIfOpen(); }

std::int16_t WinCommDriver::OpenSystemDevice(const std::string& device, std::uint16_t rx_queue, std::uint16_t tx_queue) {
  const std::string path = WindowsDevicePath(device);
  problem_ = WinOpenProblem{};
  problem_.port = PortNameForOperator(path);
  // Windows itself refuses a second opening of a COM port; a system that lets it through (Wine
  // over a pseudo-terminal) still finds a port this program holds in another driver or process.
  HANDLE claim = ::CreateMutexA(nullptr, FALSE, PortClaimName(path).c_str());
  if (claim == nullptr) {
    problem_.kind = WinOpenProblemKind::Other;
    problem_.reason = SystemMessage(::GetLastError());
    return IE_DEFAULT;
  }
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(claim);
    problem_.kind = WinOpenProblemKind::InUse;
    return IE_OPEN;
  }
  HANDLE h = ::CreateFileW(WideText(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(claim);
    problem_.kind = OpenProblemKindFor(error);
    if (problem_.kind == WinOpenProblemKind::Missing) problem_.present = ComPortsPresent();
    if (problem_.kind == WinOpenProblemKind::Other) problem_.reason = SystemMessage(error);
    return OpenFailureCode(error);
  }
  problem_ = WinOpenProblem{};
  Port& p = *port_;
  p = Port{};
  p.h = h;
  p.claim = claim;
  // The system's queues get the sizes the program asked for; a driver that keeps its own sizes
  // may refuse, which costs nothing.
  ::SetupComm(h, rx_queue, tx_queue);
  // Reads return at once with what waits; writes have no time-out.
  COMMTIMEOUTS t{};
  t.ReadIntervalTimeout = MAXDWORD;
  ::SetCommTimeouts(h, &t);
  ::PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);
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
  ::CloseHandle(p.h);
  if (p.claim != nullptr) ::CloseHandle(p.claim);
  p = Port{};
}

void WinCommDriver::PurgeDevice(int queue) {
  Port& p = *port_;
  if (!p.Open()) return;
  ::PurgeComm(p.h, queue == 0 ? (PURGE_TXABORT | PURGE_TXCLEAR) : (PURGE_RXABORT | PURGE_RXCLEAR));
}

long WinCommDriver::ReadDevice(std::uint8_t* buf, std::size_t max) {
  Port& p = *port_;
  if (!p.Open() || max == 0) return 0;
  // Only what is there is asked for, so the read ends at once whatever the system makes of the
  // time-outs.
  DWORD errors = 0;
  COMSTAT st{};
  if (!::ClearCommError(p.h, &errors, &st)) return -1;
  p.errors |= errors;
  if (st.cbInQue == 0) return 0;
  DWORD n = 0;
  if (!::ReadFile(p.h, buf, static_cast<DWORD>(std::min<std::size_t>(max, st.cbInQue)), &n, nullptr)) return -1;
  return static_cast<long>(n);
}

// The system takes a write into its transmit queue; it returns when the device has room for it
// all (at once on a pseudo-terminal, at the line rate on a full adapter).
long WinCommDriver::WriteDevice(const std::uint8_t* buf, std::size_t n) {
  Port& p = *port_;
  if (!p.Open()) return -1;
  DWORD written = 0;
  if (!::WriteFile(p.h, buf, static_cast<DWORD>(n), &written, nullptr)) return -1;
  return static_cast<long>(written);
}

bool WinCommDriver::ServiceDevice() { return port_->Open(); }

bool WinCommDriver::OutputDrained() {
  Port& p = *port_;
  if (!p.Open()) return true;
  DWORD errors = 0;
  COMSTAT st{};
  if (!::ClearCommError(p.h, &errors, &st)) return true;
  p.errors |= errors;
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
  out_queue = st.cbOutQue;
}

// The port is looked at every few milliseconds while it is open: comm event waits and overlapped
// reads behave differently from one system to the next (under Wine 8 over a pseudo-terminal an
// overlapped read never ended), a short poll behaves the same everywhere and costs little.
void WinCommDriver::DeviceWaitObjects(std::vector<WaitObject>&, bool, bool, std::chrono::milliseconds& at_most) {
  if (port_->Open()) at_most = std::min(at_most, std::chrono::milliseconds(2));
}

}  // namespace tvu
