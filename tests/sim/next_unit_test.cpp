// The next unit powered up by itself: only once the run has ended for the unit, a set time after
// its last answer, and never while the program may still ask the restarted unit.
#include "sim/next_unit.h"

#include "tests/sim/unit_harness.h"

namespace tvu::sim::testing {
namespace {

constexpr double kAfterMs = 1000;

// Moves the unit's time on in steps, looking as the host's loop does; the time it took until
// the next unit was due, or a negative number when it was not within `ms`.
double DueWithin(UnitHarness& h, NextUnit& next, double ms) {
  for (double t = 0; t <= ms; t += 10) {
    if (next.Due(h.unit)) return t;
    h.Wait(10);
  }
  return -1;
}

UnitOptions NoPacing() {
  UnitOptions o;
  o.pacing = false;
  return o;
}

TEST(NextUnit, AUnitNobodyTalkedToIsNeverCycled) {
  UnitHarness h(NoPacing());
  NextUnit next(kAfterMs);
  EXPECT_LT(DueWithin(h, next, 5000), 0);
}

// A program that verifies: it waits seconds before it asks the restarted unit, longer than the
// wait for the next unit. Only the checksum's answer ends the run; the wait counts from there.
TEST(NextUnit, AVerifyingProgramIsNotCutShort) {
  UnitHarness h(NoPacing());
  NextUnit next(kAfterMs);
  h.ReachBlocks();
  h.ReachApplication();
  EXPECT_LT(DueWithin(h, next, 4000), 0);
  ASSERT_EQ(h.Exchange("<0000/SWR?\r", 10), ">0000/SWR=1.01\r\n");
  EXPECT_LT(DueWithin(h, next, 500), 0);
  ASSERT_EQ(h.Exchange("<0000/FCS?\r", 10).rfind(">0000/FCS=", 0), 0u);
  const double due = DueWithin(h, next, 3000);
  EXPECT_GE(due, kAfterMs - 20);
  EXPECT_LE(due, kAfterMs + 20);
}

// A program that does not verify looks for the next unit's boot block at once: its "U"s at the
// boot block's speed reach an application listening at 9600 baud, and they go on all along.
TEST(NextUnit, AStationLookingForTheNextUnitGetsItAfterTheWait) {
  UnitHarness h(NoPacing());
  NextUnit next(kAfterMs);
  h.ReachBlocks();
  h.ReachApplication();
  h.baud = 38400;
  ASSERT_FALSE(next.Due(h.unit));
  double t = 0;
  while (t < 3000 && !next.Due(h.unit)) {
    h.Exchange("U", 50);
    t += 50;
  }
  EXPECT_GE(t, kAfterMs - 50);
  EXPECT_LE(t, kAfterMs + 100);
  ASSERT_EQ(h.unit.stats().power_cycles, 0);
  h.unit.PowerCycle();  // what the host does
  EXPECT_EQ(h.Exchange("U"), "READY\r");
  // The new unit is waiting for its upload, not done: no cycle however long the program waits.
  EXPECT_LT(DueWithin(h, next, 3000), 0);
}

struct EndCase {
  const char* name;
  UnitOptions options;
};

class NextUnitAfterAFault : public ::testing::TestWithParam<EndCase> {};

// A failed upload and a hung unit end the run as well; a cycle comes once each.
TEST_P(NextUnitAfterAFault, ComesAfterTheWait) {
  UnitOptions o = GetParam().options;
  o.pacing = false;
  UnitHarness h(o);
  NextUnit next(kAfterMs);
  h.ReachBlocks();
  ASSERT_FALSE(next.Due(h.unit));
  h.Exchange(MakeBlock(0, Filled(0x00)), 10);
  const double due = DueWithin(h, next, 3000);
  EXPECT_GE(due, kAfterMs - 20);
  EXPECT_LE(due, kAfterMs + 20);
  h.unit.PowerCycle();
  EXPECT_LT(DueWithin(h, next, 3000), 0);
}

UnitOptions FailAtFirst() {
  UnitOptions o;
  o.fail_upload_at_block = 1;
  return o;
}
UnitOptions HangAtFirst() {
  UnitOptions o;
  o.silent_at_block = 1;
  return o;
}

INSTANTIATE_TEST_SUITE_P(Ends, NextUnitAfterAFault,
                         ::testing::Values(EndCase{"UploadFailed", FailAtFirst()}, EndCase{"Hung", HangAtFirst()}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tvu::sim::testing
