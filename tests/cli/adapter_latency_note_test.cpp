// What a latency timer that stays high costs a block, and when the run says so.
#include <gtest/gtest.h>

#include "cli/adapter_latency_note.h"

namespace tvu {
namespace {

struct Case {
  int latency_ms;
  std::uint32_t baud;
  bool fast;
  double block_ms;
  bool noted;
};

class BehindAdapter : public ::testing::TestWithParam<Case> {};

TEST_P(BehindAdapter, BlockTimeAndNote) {
  const Case c = GetParam();
  EXPECT_NEAR(BlockMsBehindAdapter(c.latency_ms, c.baud, c.fast), c.block_ms, 0.01);
  EXPECT_EQ(!SlowAdapterNote(c.latency_ms, c.baud, c.fast, "x").empty(), c.noted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BehindAdapter,
    ::testing::Values(Case{16, 38400, false, 100, true},   // 38 ms of line and 16 of hold: two ticks
                      Case{1, 38400, false, 50, false},    // low latency: one tick
                      Case{16, 57600, false, 50, false},   // 25 + 16 ms: inside the tick
                      Case{16, 57600, true, 41.35, true},  // --fast waits the hold
                      Case{2, 57600, true, 27.35, true},
                      Case{0, 38400, true, 38.02, false}));  // no adapter

TEST(SlowAdapterNote, GivesTheCostTheSettingAndFastWhereItHelps) {
  EXPECT_EQ(SlowAdapterNote(16, 38400, false, "echo 1 > t"),
            "note: the adapter's latency timer stays at 16 ms (its driver refused the low-latency request): each "
            "block takes about 100 ms instead of 50 at 38400 baud (a 4 MiB image 55 min instead of 27); set the "
            "timer to 1 ms (echo 1 > t) or use --fast");
  EXPECT_EQ(SlowAdapterNote(16, 57600, true, "").find("--fast"), std::string::npos);
}

}  // namespace
}  // namespace tvu
