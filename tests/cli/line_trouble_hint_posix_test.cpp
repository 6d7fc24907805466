// A unit whose first answers were garbled or unexpected over an adapter that ModemManager may
// probe gets the service named as a hint; other ends, and a line nothing else takes, get none.
#include <gtest/gtest.h>

#include "cli/port_problem_report.h"
#include "tests/support/fake_system_tree.h"

namespace tvu::testing {
namespace {

TEST(LineTroubleHint, NamesTheServiceWhenTheHandshakeWentWrong) {
  FakeSystemTree sys("hint");
  sys.AddUsbAdapter(0, "2", "0403", "6001", "A1", "ftdi_sio");
  sys.AddProcess(612, "ModemManager");
  RunOutcome o;
  o.end = RunEnd::UnexpectedResponse;
  const std::vector<std::string> hint = LineTroubleHint(o, "/dev/ttyUSB0", sys.root());
  ASSERT_GE(hint.size(), 2u);
  EXPECT_EQ(hint[0].rfind("Hint: ", 0), 0u);
  EXPECT_NE(hint[1].find("ModemManager is running"), std::string::npos);

  o.end = RunEnd::TimedOut;  // no block went: the start of the dialogue failed
  EXPECT_FALSE(LineTroubleHint(o, "/dev/ttyUSB0", sys.root()).empty());
  o.blocks_sent = 40;        // a timeout mid-transfer is another matter
  EXPECT_TRUE(LineTroubleHint(o, "/dev/ttyUSB0", sys.root()).empty());
  o.end = RunEnd::ChecksumsMatch;
  EXPECT_TRUE(LineTroubleHint(o, "/dev/ttyUSB0", sys.root()).empty());
}

TEST(LineTroubleHint, NoneWhenNothingElseTakesTheLine) {
  FakeSystemTree sys("nohint");
  sys.AddUsbAdapter(0, "2", "0403", "6001", "A1", "ftdi_sio");
  sys.Write("/proc/1/comm", "systemd\n");
  RunOutcome o;
  o.end = RunEnd::UnexpectedResponse;
  EXPECT_TRUE(LineTroubleHint(o, "/dev/ttyUSB0", sys.root()).empty());
  EXPECT_TRUE(LineTroubleHint(o, "/dev/pts/3", sys.root()).empty());
}

}  // namespace
}  // namespace tvu::testing
