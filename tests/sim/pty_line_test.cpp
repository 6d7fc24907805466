// The pty host wakes when the unit's next byte is due, not only on its 2 ms grid, so a reply
// reaches the program at its own time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include "sim/pty_line.h"

namespace tvu::sim {
namespace {

double Ms(const timespec& t) { return t.tv_sec * 1000.0 + t.tv_nsec / 1e6; }

TEST(PtyLine, AfterTheProgramWritesTheHostWaitsNoLongerThanTheBytesTake) {
  PtyLine line;
  const int program = ::open(line.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(program, 0);
  termios tio{};
  ASSERT_EQ(::tcgetattr(program, &tio), 0);
  ::cfmakeraw(&tio);
  ::cfsetispeed(&tio, B38400);
  ::cfsetospeed(&tio, B38400);
  ASSERT_EQ(::tcsetattr(program, TCSANOW, &tio), 0);

  ASSERT_EQ(::write(program, "U", 1), 1);
  line.ReadMaster();
  // "U" takes 0.26 ms at 38400 baud; the next tick of the grid may be up to 2 ms away.
  EXPECT_LE(Ms(line.TickIn()), 10 * 1000.0 / 38400 + 1e-3);
  ::close(program);
}

}  // namespace
}  // namespace tvu::sim
