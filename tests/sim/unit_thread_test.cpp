// The virtual unit on a thread of its own over a real pseudo-terminal, opened from here as the
// program would open it.
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "sim/unit_thread.h"

namespace tvu::sim::testing {
namespace {

class PtyPort {
 public:
  PtyPort(const std::string& path, speed_t speed) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return;
    termios tio{};
    ::tcgetattr(fd_, &tio);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    ::tcsetattr(fd_, TCSANOW, &tio);
  }
  ~PtyPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  void Write(const std::string& s) { ASSERT_EQ(::write(fd_, s.data(), s.size()), static_cast<ssize_t>(s.size())); }

  // Reads until `want` bytes have come or the time is up (the unit answers from its own thread).
  std::string Read(std::size_t want, int timeout_ms) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (got.size() < want && std::chrono::steady_clock::now() < end) {
      char buffer[256];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return got;
  }

 private:
  int fd_ = -1;
};

std::uint32_t UnitBaud(UnitThread& unit) {
  std::uint32_t baud = 0;
  unit.WithUnit([&](VirtualUnit& u) { baud = u.unit_baud(); });
  return baud;
}

TEST(UnitThread, AnswersUWithReadyOverARealPty) {
  UnitThread unit;
  ASSERT_EQ(unit.SlavePath().rfind("/dev/", 0), 0u) << unit.SlavePath();
  PtyPort port(unit.SlavePath(), B38400);
  ASSERT_TRUE(port.ok());
  port.Write("U");
  EXPECT_EQ(port.Read(6, 3000), "READY\r");
  EXPECT_EQ(UnitBaud(unit), 38400u) << "the unit sees the speed the program set";
}

TEST(UnitThread, UAtTheWrongSpeedGetsNoReady) {
  UnitThread unit;
  PtyPort port(unit.SlavePath(), B9600);
  ASSERT_TRUE(port.ok());
  port.Write("UUU");
  EXPECT_EQ(port.Read(6, 300), "");
  EXPECT_EQ(UnitBaud(unit), 0u);
}

TEST(UnitThread, APowerCycleStartsTheHandshakeAgain) {
  UnitThread unit;
  PtyPort port(unit.SlavePath(), B38400);
  ASSERT_TRUE(port.ok());
  port.Write("U");
  ASSERT_EQ(port.Read(6, 3000), "READY\r");
  port.Write("U");
  EXPECT_EQ(port.Read(6, 200), "") << "a second U before a power cycle is ignored";
  unit.PowerCycle();
  port.Write("U");
  EXPECT_EQ(port.Read(6, 3000), "READY\r");
}

}  // namespace
}  // namespace tvu::sim::testing

namespace tvu::sim::testing {
namespace {

// Behind an adapter with a latency timer the unit's reply comes only when the timer runs out.
TEST(UnitThread, AnAdapterHoldsTheReplyForItsLatency) {
  UnitOptions options;
  options.adapter_latency_ms = 250;
  UnitThread unit(options);
  PtyPort port(unit.SlavePath(), B38400);
  ASSERT_TRUE(port.ok());
  port.Write("U");
  EXPECT_EQ(port.Read(6, 120), "") << "held in the adapter";
  EXPECT_EQ(port.Read(6, 3000), "READY\r");
}

}  // namespace
}  // namespace tvu::sim::testing
