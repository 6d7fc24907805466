// A replayed session whose line was lost, on a real pseudo-terminal: the pty closes where the log
// lost the line and a new one comes after the logged gap; the unit's text after the return waits
// until the program has opened the new device (its opening flushes the line), as the program
// read it only then.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "sim/capture_script.h"
#include "sim/pty_line.h"
#include "sim/replay_unit.h"

namespace tvu::sim {
namespace {

TEST(ReplayLine, TheLineDropsWhereTheLogLostItAndTheTextAfterWaitsForTheProgramsOpening) {
  ReplayUnit replay(ParseCaptureScript("[start]\r\n10:00:00[out]GO[cr]\r\n10:00:00[in]ERASING...[cr]\r\n"
                                       "10:00:00[line]lost at block 1 of 6; waiting up to 30 s for it to come back\r\n"
                                       "10:00:00[line]back after 0.0 s: answering the unit's request\r\n"
                                       "10:00:00[in]SEND BLOCK[cr]\r\n"),
                    50);
  std::vector<std::string> said;
  replay.SetReport([&](const std::string& text) { said.push_back(text); });
  PtyLine line(replay);
  std::string device;
  bool dropped = false;
  PtyLine::Relink relink;
  relink.dropped = [&] { dropped = true; };
  relink.relinked = [&](const std::string& d) { device = d; };
  line.SetRelink(relink);

  const int program = ::open(line.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(program, 0);
  ASSERT_EQ(::write(program, "GO\r", 3), 3);
  // What came before the loss reaches the program: the line drops once it has been read.
  std::string before;
  char got[64] = {};
  for (int i = 0; i < 1000 && device.empty(); ++i) {
    line.ReadMaster();
    if (i % 10 == 9) {
      const ssize_t n = ::read(program, got, sizeof got);
      if (n > 0) before.append(got, static_cast<std::size_t>(n));
    }
    ::usleep(1000);
  }
  ASSERT_TRUE(dropped);
  ASSERT_FALSE(device.empty()) << "the line did not come back";
  EXPECT_EQ(before, "ERASING...\r");
  ::close(program);

  // Until the program opens the new device, the unit's text waits (the log's program read it
  // after opening; written before, the opening's flush would throw it away).
  for (int i = 0; i < 20; ++i) line.Pump();
  EXPECT_EQ(said.back(), "the line drops for 0.0 s, as in the capture");
  const int reopened = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(reopened, 0);
  ::tcflush(reopened, TCIOFLUSH);
  // The flush shows on the master at once.
  pollfd master{line.MasterFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&master, 1, 1000), 1);
  line.ReadMaster();
  EXPECT_EQ(said.back(), "the program has its port open again");
  std::string text;
  for (int i = 0; i < 1000 && text.size() < 11; ++i) {
    line.Pump();
    const ssize_t n = ::read(reopened, got, sizeof got);
    if (n > 0) text.append(got, static_cast<std::size_t>(n));
    ::usleep(1000);
  }
  EXPECT_EQ(text, "SEND BLOCK\r");
  ::close(reopened);
}

}  // namespace
}  // namespace tvu::sim
