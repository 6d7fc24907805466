#include "sim/pty_unit.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace tvu::sim {
namespace {

constexpr int kTickMs = 2;
constexpr std::size_t kPendingMax = 1u << 20;  // output nobody reads is dropped beyond this

std::runtime_error SystemError(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

std::uint32_t BaudOfSpeed(unsigned long speed_code) {
  switch (static_cast<speed_t>(speed_code)) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 0;
  }
}

PtyUnit::PtyUnit(LineEnd& far_end) : PtyUnit(UnitOptions{}) { far_end_ = &far_end; }

PtyUnit::PtyUnit(UnitOptions options) : unit_(std::move(options)) {
  char name[256] = {};
  if (::openpty(&master_fd_, &slave_fd_, name, nullptr, nullptr) != 0) {
    throw SystemError("openpty");
  }
  slave_path_ = name;

  // Raw both ways, so nothing is echoed or translated before the program sets the line up.
  termios tio{};
  if (::tcgetattr(slave_fd_, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    ::tcsetattr(slave_fd_, TCSANOW, &tio);
  }
  const int flags = ::fcntl(master_fd_, F_GETFL);
  ::fcntl(master_fd_, F_SETFL, flags | O_NONBLOCK);
  ::fcntl(master_fd_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_fd_, F_SETFD, FD_CLOEXEC);

  clock_.start();
  notifier_ = std::make_unique<QSocketNotifier>(master_fd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { ReadMaster(); });
  timer_ = std::make_unique<QTimer>();
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { Pump(); });
  timer_->start(kTickMs);
}

PtyUnit::~PtyUnit() {
  timer_.reset();
  notifier_.reset();
  if (master_fd_ >= 0) ::close(master_fd_);
  if (slave_fd_ >= 0) ::close(slave_fd_);
}

std::uint32_t PtyUnit::ProgramBaud() const {
  termios tio{};
  if (::tcgetattr(master_fd_, &tio) != 0 && ::tcgetattr(slave_fd_, &tio) != 0) return 0;
  return BaudOfSpeed(::cfgetospeed(&tio));
}

void PtyUnit::PowerCycle() {
  Pump();
  end().PowerCycle();
  pending_.clear();
}

void PtyUnit::Pump() {
  const double now = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
  const std::vector<std::uint8_t> out = end().Advance(now - last_ms_, ProgramBaud());
  last_ms_ = now;
  if (pending_.size() + out.size() <= kPendingMax) {
    pending_.insert(pending_.end(), out.begin(), out.end());
  }
  Flush();
}

void PtyUnit::ReadMaster() {
  Pump();  // the bytes arrive at the unit's "now"
  std::uint8_t buffer[4096];
  for (;;) {
    const ssize_t n = ::read(master_fd_, buffer, sizeof buffer);
    if (n > 0) {
      end().Receive(buffer, static_cast<std::size_t>(n), ProgramBaud());
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EAGAIN: all read
  }
  Flush();
}

void PtyUnit::Flush() {
  while (!pending_.empty()) {
    const ssize_t n = ::write(master_fd_, pending_.data(), pending_.size());
    if (n > 0) {
      pending_.erase(pending_.begin(), pending_.begin() + n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;  // the program's side is full; try again on the next tick
  }
}

}  // namespace tvu::sim
