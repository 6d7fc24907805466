// The virtual unit over a real pseudo-terminal, opened from here as the program would open it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "sim/pty_unit.h"

namespace tvu::sim::testing {
namespace {

// Opens the unit's slave pseudo-terminal raw at a chosen speed and checks that U is answered at
// 38400 but not at 9600. Unit and test share one thread, so Read has to process Qt events between
// its reads for the reply to come.
class PtyPort {
 public:
  PtyPort(const std::string& path, speed_t speed) {
    // O_NONBLOCK lets a read with nothing waiting return at once, so Read can go on running
    // events; O_NOCTTY keeps the pty from becoming the controlling terminal.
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

  // Runs the event loop until `want` bytes have come or the time is up.
  std::string Read(std::size_t want, int timeout_ms) {
    std::string got;
    QElapsedTimer t;
    t.start();
    while (got.size() < want && t.elapsed() < timeout_ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      char buffer[256];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      // With no data n is -1 and the loop tries again; at the timeout the text may be shorter than
      // `want`.
      if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
      ::usleep(1000);
    }
    return got;
  }

 private:
  int fd_ = -1;
};

TEST(PtyUnit, AnswersUWithReadyOverARealPty) {
  PtyUnit unit;
  ASSERT_EQ(unit.SlavePath().rfind("/dev/", 0), 0u) << unit.SlavePath();
  PtyPort port(unit.SlavePath(), B38400);
  ASSERT_TRUE(port.ok());
  EXPECT_EQ(unit.ProgramBaud(), 38400u) << "the master sees the speed the program set";
  port.Write("U");
  EXPECT_EQ(port.Read(6, 3000), "READY\r");
  EXPECT_EQ(unit.unit().unit_baud(), 38400u);
}

TEST(PtyUnit, UAtTheWrongSpeedGetsNoReady) {
  PtyUnit unit;
  PtyPort port(unit.SlavePath(), B9600);
  ASSERT_TRUE(port.ok());
  EXPECT_EQ(unit.ProgramBaud(), 9600u);
  port.Write("UUU");
  // Six bytes never come, so this waits out the full 300 ms.
  EXPECT_EQ(port.Read(6, 300), "");
  EXPECT_EQ(unit.unit().unit_baud(), 0u);
}

}  // namespace
}  // namespace tvu::sim::testing
