#include "sim/pty_line.h"

#include <algorithm>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace tvu::sim {
namespace {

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

PtyLine::PtyLine(LineEnd& far_end) : PtyLine(UnitOptions{}) { far_end_ = &far_end; }

PtyLine::PtyLine(UnitOptions options) : unit_(options), adapter_(options.adapter_latency_ms, options.adapter_refuses_low_latency) {
  OpenPty();
  start_ = std::chrono::steady_clock::now();
  next_tick_ = start_ + std::chrono::milliseconds(kTickMs);
}

void PtyLine::OpenPty() {
  char name[256] = {};
  if (::openpty(&master_fd_, &slave_fd_, name, nullptr, nullptr) != 0) {
    master_fd_ = slave_fd_ = -1;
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
}

void PtyLine::ClosePty() {
  if (master_fd_ >= 0) ::close(master_fd_);
  if (slave_fd_ >= 0) ::close(slave_fd_);
  master_fd_ = slave_fd_ = -1;
  awaiting_open_ = false;
}

std::optional<double> PtyLine::DropDue() {
  if (far_end_ != nullptr) return far_end_->TakeLineDrop();
  if (relink_.after_block <= 0 || relinked_ || unit_.stats().blocks_received < relink_.after_block) {
    return std::nullopt;
  }
  // A cut in the middle of the next block waits for its bytes.
  if (relink_.cut_bytes > 0 && cut_seen_ < relink_.cut_bytes) return std::nullopt;
  relinked_ = true;
  return relink_.gap_ms;
}

// The far end's side of a line that dropped: its clock goes on, nothing reaches it or leaves it.
void PtyLine::RelinkIfDue(std::chrono::steady_clock::time_point now) {
  if (master_fd_ >= 0) {
    if (!drop_gap_) {
      drop_gap_ = DropDue();
      if (!drop_gap_) return;
      drop_due_at_ = now;
    }
    // A replayed session's text before the drop reached the program (the log has it): the line
    // drops once the program has read it, as a closing pty throws away what is unread. The
    // virtual unit's answer to the block that arrived as the line dropped is lost, as it would be.
    if (far_end_ != nullptr) {
      Flush();
      // Bytes written to the master reach the slave's queue a moment later, from the kernel's
      // work queue: the queue is looked at only after a few ticks.
      int unread = 0;
      const auto waited = now - drop_due_at_;
      if (waited < std::chrono::milliseconds(kProgramReadWaitMs) &&
          (waited < std::chrono::milliseconds(5 * kTickMs) || !pending_.empty() ||
           (::ioctl(slave_fd_, FIONREAD, &unread) == 0 && unread > 0))) {
        return;
      }
    }
    const std::optional<double> gap = drop_gap_;
    drop_gap_.reset();
    last_baud_ = ProgramBaud();
    // The name goes first, so that nobody opens the old device through it while it closes.
    if (relink_.dropped) relink_.dropped();
    ClosePty();
    pending_.clear();
    relink_at_ = std::isinf(*gap) ? std::chrono::steady_clock::time_point::max()
                                  : now + std::chrono::microseconds(static_cast<long long>(*gap * 1000));
    return;
  }
  if (now < relink_at_) return;
  try {
    OpenPty();
  } catch (const std::runtime_error&) {
    relink_at_ = now + std::chrono::milliseconds(100);  // no pty free yet: a moment later
    return;
  }
  if (far_end_ != nullptr) AwaitProgramOpen(now);
  if (relink_.relinked) relink_.relinked(slave_path_);
}

// In packet mode the master reads a flag byte before each piece: the program's opening of its
// port flushes the line (TIOCPKT_FLUSHREAD, TIOCPKT_FLUSHWRITE), and a piece of data (TIOCPKT_DATA)
// shows it open as well.
void PtyLine::AwaitProgramOpen(std::chrono::steady_clock::time_point now) {
  int on = 1;
  awaiting_open_ = ::ioctl(master_fd_, TIOCPKT, &on) == 0;
  open_at_latest_ = now + std::chrono::milliseconds(kProgramOpenWaitMs);
  if (!awaiting_open_) end().LineReopened();
}

void PtyLine::ProgramOpened() {
  int off = 0;
  ::ioctl(master_fd_, TIOCPKT, &off);
  awaiting_open_ = false;
  end().LineReopened();
}

timespec PtyLine::TickIn() const {
  const auto wake = std::min(next_tick_, next_due_);
  const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(wake - std::chrono::steady_clock::now());
  timespec t{};
  if (left.count() > 0) {
    t.tv_sec = static_cast<time_t>(left.count() / 1000000000);
    t.tv_nsec = static_cast<long>(left.count() % 1000000000);
  }
  return t;
}

void PtyLine::Tick() {
  const auto now = std::chrono::steady_clock::now();
  if (now < next_due_ && now < next_tick_) return;
  Pump();
  if (now < next_tick_) return;  // a byte's time, not the grid's
  // A tick that came late is not made up for by ticks back to back.
  next_tick_ += std::chrono::milliseconds(kTickMs);
  if (next_tick_ <= now) next_tick_ = now + std::chrono::milliseconds(kTickMs);
}

PtyLine::~PtyLine() { ClosePty(); }

std::uint32_t PtyLine::ProgramBaud() const {
  if (master_fd_ < 0) return last_baud_;
  termios tio{};
  if (::tcgetattr(master_fd_, &tio) != 0 && ::tcgetattr(slave_fd_, &tio) != 0) return 0;
  return BaudOfSpeed(::cfgetospeed(&tio));
}

void PtyLine::PowerCycle() {
  Pump();
  end().PowerCycle();
  pending_.clear();
}

void PtyLine::Pump() {
  const auto clock_now = std::chrono::steady_clock::now();
  // A program that neither flushes nor sends on opening: its port is taken as open after a while.
  if (awaiting_open_ && clock_now >= open_at_latest_) ProgramOpened();
  const double now = std::chrono::duration<double, std::milli>(clock_now - start_).count();
  const std::vector<std::uint8_t> out = adapter_.Pass(end().Advance(now - last_ms_, ProgramBaud()), now);
  last_ms_ = now;
  if (master_fd_ >= 0 && pending_.size() + out.size() <= kPendingMax) {
    pending_.insert(pending_.end(), out.begin(), out.end());
  }
  RelinkIfDue(clock_now);
  Flush();
  PlanNextDue();
}

void PtyLine::PlanNextDue() {
  // Times are the unit's milliseconds since start_, as Pump() gives them.
  const double due_ms = std::min(last_ms_ + end().NextDueInMs(), adapter_.NextReleaseMs());
  if (!(due_ms < 1e12)) {  // nothing planned (or infinity): the grid alone
    next_due_ = std::chrono::steady_clock::time_point::max();
    return;
  }
  next_due_ = start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double, std::milli>(due_ms));
}

void PtyLine::ReadMaster() {
  Pump();  // the bytes arrive at the unit's "now"
  if (master_fd_ < 0) return;
  std::uint8_t buffer[4096];
  for (;;) {
    const ssize_t n = ::read(master_fd_, buffer, sizeof buffer);
    if (n > 0 && awaiting_open_) {
      const bool data = buffer[0] == TIOCPKT_DATA && n > 1;
      if (data || (buffer[0] & (TIOCPKT_FLUSHREAD | TIOCPKT_FLUSHWRITE)) != 0) ProgramOpened();
      if (data) end().Receive(buffer + 1, static_cast<std::size_t>(n - 1), ProgramBaud());
      continue;
    }
    if (n > 0) {
      std::size_t take = static_cast<std::size_t>(n);
      const bool cutting = relink_.after_block > 0 && relink_.cut_bytes > 0 && !relinked_ &&
                           unit_.stats().blocks_received >= relink_.after_block;
      if (cutting) {
        take = std::min(take, relink_.cut_bytes - cut_seen_);
        cut_seen_ += take;
      }
      end().Receive(buffer, take, ProgramBaud());
      if (cutting && cut_seen_ == relink_.cut_bytes) break;  // the line goes now
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EAGAIN: all read
  }
  RelinkIfDue(std::chrono::steady_clock::now());
  Flush();
  PlanNextDue();
}

void PtyLine::Flush() {
  while (master_fd_ >= 0 && !pending_.empty()) {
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
