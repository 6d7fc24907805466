/*
 * Drives a serial line through a non-blocking termios descriptor. OpenSystemDevice gets the
 * descriptor, locks it and makes the line raw; ConfigureDevice then sets speed and frame, and the
 * transfer and status calls work on fd_ until CloseDevice puts it back to -1. A failed opening
 * leaves its cause in open_errno_ and held_elsewhere_, which DescribeOpenFailure turns into a
 * diagnosis, so it has to be asked before the next opening clears them.
 */
#include "serial/posix/posix_comm_driver.h"

#include "serial/ports/port_diagnosis.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tvu {
namespace {

// Zero marks a rate without an entry, such as 115200; ConfigureDevice then returns IE_BAUDRATE
// before it touches the line.
speed_t SpeedFor(std::uint32_t baud) {
  switch (baud) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    default: return 0;
  }
}

std::int16_t OpenFailureCode(int error) {
  switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR:
      return IE_HARDWARE;
    case EBUSY:
      return IE_OPEN;
    default:
      return IE_DEFAULT;
  }
}

}  // namespace

PosixCommDriver::~PosixCommDriver() { CloseIfOpen(); }

PortProblem PosixCommDriver::DescribeOpenFailure(const std::string& device, std::int16_t) {
  if (device.empty()) {
    PortProblem p;
    p.kind = PortProblemKind::NoDevice;
    return p;
  }
  OpenAttempt attempt;
  // A lock refused by flock leaves open_errno_ at 0, so that case carries the flag but no reason
  // text.
  attempt.held_elsewhere = held_elsewhere_ || open_errno_ == EBUSY;
  if (open_errno_ != 0) attempt.reason = std::strerror(open_errno_);
  return DiagnoseOpenFailure(device, attempt);
}

PosixCommDriver::PosixCommDriver()
    : ioctl_([](int fd, unsigned long request, void* arg) { return ::ioctl(fd, request, arg); }) {}

std::int16_t PosixCommDriver::OpenSystemDevice(const std::string& device, std::uint16_t, std::uint16_t) {
  // The queue sizes are the kernel's; the driver's receive queue keeps the program's size.
  const std::string path = !device.empty() && device.front() == '/' ? device : "/dev/" + device;
  // Cleared before the first refusal, or an attempt that sets neither would be described with an
  // earlier one's cause.
  open_errno_ = 0;
  held_elsewhere_ = false;
  // A path through another user's link is refused here, as in the window's driver.
  if (!LinkRefusal(path).empty()) return IE_DEFAULT;
  // O_NONBLOCK keeps the opening from waiting for a carrier, O_NOCTTY keeps the line from becoming
  // the controlling terminal, and O_CLOEXEC keeps the descriptor and its lock out of programs
  // started from here.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    open_errno_ = errno;
    return OpenFailureCode(open_errno_);
  }
  if (::isatty(fd) == 0) {
    open_errno_ = ENOTTY;
    ::close(fd);
    return IE_HARDWARE;
  }
  // Locked before any setting changes, so a line whose lock is held elsewhere keeps its speed and
  // mode.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    held_elsewhere_ = true;
    ::close(fd);
    return IE_OPEN;
  }
  termios t{};
  if (::tcgetattr(fd, &t) == 0) {
    ::cfmakeraw(&t);
    // CLOCAL ignores the modem's carrier line, so a unit without one does not hang the line up;
    // CREAD turns the receiver on.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &t);
  }
  // The unit's short replies are handed on as they come, not after the adapter's timer.
  low_latency_ = RequestLowLatency(fd, ioctl_);
  opened_path_ = path;
  ::tcflush(fd, TCIOFLUSH);
  // Set last: the refusals above leave the member as it was.
  fd_ = fd;
  return 0;
}

std::int16_t PosixCommDriver::ConfigureDevice(const Dcb& dcb) {
  const speed_t speed = SpeedFor(dcb.BaudRate);
  if (speed == 0) return IE_BAUDRATE;
  termios t{};
  if (::tcgetattr(fd_, &t) != 0) return IE_DEFAULT;
  ::cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  // cfmakeraw leaves CS8 set, and adding CS7 to it would still give CS8, so the size field is
  // emptied first.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  static constexpr tcflag_t kSize[] = {CS5, CS6, CS7, CS8};
  // Needs a ByteSize of 5 to 8: 8 gives index 3, CS8.
  t.c_cflag |= kSize[dcb.ByteSize - 5];
  if (dcb.Parity == 1) t.c_cflag |= PARENB | PARODD;
  if (dcb.Parity == 2) t.c_cflag |= PARENB;
  // termios has no one-and-a-half setting, so 1 and 2 both select CSTOPB.
  if (dcb.StopBits != 0) t.c_cflag |= CSTOPB;
  if (dcb.Flags & (fOutxCtsFlow | fRtsflow)) t.c_cflag |= CRTSCTS;
  if (dcb.Flags & fOutX) t.c_iflag |= IXON;
  if (dcb.Flags & fInX) t.c_iflag |= IXOFF;
  if ((dcb.Flags & fParity) && dcb.Parity != 0) t.c_iflag |= INPCK;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, speed);
  ::cfsetospeed(&t, speed);
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) return IE_DEFAULT;
  // tcsetattr succeeds when any part was taken: the frame must be what was asked for.
  termios now{};
  if (::tcgetattr(fd_, &now) != 0) return IE_DEFAULT;
  if (::cfgetospeed(&now) != speed) return IE_BAUDRATE;
  // Only the frame bits are compared; a device that drops CRTSCTS still passes.
  if ((now.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB)) != (t.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB))) {
    return IE_DEFAULT;
  }
  return 0;
}

void PosixCommDriver::CloseDevice() {
  // A second call must not close a number the system may have given to another file since.
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

void PosixCommDriver::PurgeDevice(int queue) {
  if (fd_ >= 0) ::tcflush(fd_, queue == 0 ? TCOFLUSH : TCIFLUSH);
}

// With VMIN and VTIME at 0, a quiet line may read as 0 bytes, just as a hung-up one does;
// ServiceDevice tells them apart.
long PosixCommDriver::ReadDevice(std::uint8_t* buf, std::size_t max) {
  if (fd_ < 0 || max == 0) return 0;
  const ssize_t n = ::read(fd_, buf, max);
  if (n > 0) return static_cast<long>(n);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
  // A hung-up terminal reads as the end of the file or as an I/O error.
  if (n == 0) return ServiceDevice() ? 0 : -1;
  return -1;
}

// May take fewer than n bytes; 0 means try again later, -1 that the write failed.
long PosixCommDriver::WriteDevice(const std::uint8_t* buf, std::size_t n) {
  if (fd_ < 0) return -1;
  const ssize_t w = ::write(fd_, buf, n);
  if (w >= 0) return static_cast<long>(w);
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
  return -1;
}

bool PosixCommDriver::ServiceDevice() {
  if (fd_ < 0) return false;
  // No events are asked for: poll reports hang-up and errors regardless. The zero timeout makes it
  // return at once.
  pollfd p{fd_, 0, 0};
  if (::poll(&p, 1, 0) <= 0) return true;
  return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

bool PosixCommDriver::OutputDrained() {
  int pending = 0;
  // A closed line, or a device that cannot tell its queue, counts as drained, so nobody waits on
  // it forever.
  return fd_ < 0 || ::ioctl(fd_, TIOCOUTQ, &pending) != 0 || pending == 0;
}

void PosixCommDriver::DeviceStatus(std::uint16_t&, std::size_t& in_queue, std::size_t& out_queue) {
  int in = 0;
  int out = 0;
  // A count that cannot be read leaves the caller's value untouched.
  if (fd_ >= 0 && ::ioctl(fd_, FIONREAD, &in) == 0) in_queue = static_cast<std::size_t>(std::max(in, 0));
  if (fd_ >= 0 && ::ioctl(fd_, TIOCOUTQ, &out) == 0) out_queue = static_cast<std::size_t>(std::max(out, 0));
}

void PosixCommDriver::DeviceWaitObjects(std::vector<WaitObject>& objects, bool unsent, bool draining,
                                        std::chrono::milliseconds& at_most) {
  if (fd_ < 0) return;
  objects.push_back(WaitObject{fd_, false});
  // Bytes the device has not taken yet wait for room; the last ones leaving it are looked for
  // again soon (a terminal tells nothing when its output queue runs empty).
  if (unsent) objects.push_back(WaitObject{fd_, true});
  // Only ever shortens the wait: 50 ms becomes 2, 1 ms stays 1.
  if (draining) at_most = std::min(at_most, std::chrono::milliseconds(2));
}

}  // namespace tvu
