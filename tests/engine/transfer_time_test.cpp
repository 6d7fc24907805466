// The transfer's own time model, against upload times measured with the virtual unit paced at
// the line rate (2112 blocks of the demo firmware, "Upload time was ..." of each run).
#include <gtest/gtest.h>

#include "engine/transfer_time.h"

namespace tvu {
namespace {

struct Measured {
  unsigned baud;
  bool fast;
  double seconds;
};

TEST(TransferTime, WithinATenthOfTheMeasuredRuns) {
  const Measured runs[] = {{38400, false, 111}, {57600, false, 111}, {38400, true, 89}, {57600, true, 62}};
  for (const Measured& m : runs) {
    const double s = TransferSeconds(2112, m.baud, m.fast);
    EXPECT_NEAR(s, m.seconds, m.seconds * 0.10) << m.baud << (m.fast ? " --fast" : "");
  }
}

TEST(TransferTime, ABlockATickOrTheLinePlusTheTurnaround) {
  EXPECT_EQ(TransferMsPerBlock(38400, false), 50);
  EXPECT_EQ(TransferMsPerBlock(57600, false), 50);
  EXPECT_GT(TransferMsPerBlock(38400, true), 38.02);
  EXPECT_LT(TransferMsPerBlock(38400, true), 40.5);
  EXPECT_GT(TransferMsPerBlock(57600, true), 25.35);
  EXPECT_LT(TransferMsPerBlock(57600, true), 27.5);
}

// Under 2000 blocks the unit is not restarted and asked: no 4.5 s wait at the end.
TEST(TransferTime, TheRestartAndQueryOnlyForALargeImage) {
  const double small = TransferSeconds(1999, 57600, false);
  const double large = TransferSeconds(2000, 57600, false);
  EXPECT_GT(large - small, 4.5);
  EXPECT_LT(small, 1999 * 0.05 + 1.0);
}

TEST(TransferTime, Texts) {
  EXPECT_EQ(MinutesSecondsText(61.4), "1:01");
  EXPECT_EQ(MinutesSecondsText(59.6), "1:00");
  EXPECT_EQ(FastUploadTimeText(2112, 38400), " about 1.5 minutes");
  EXPECT_EQ(FastUploadTimeText(2112, 57600), " about 1 minute");
  EXPECT_EQ(ExpectedTimeLine(2112, {38400, 57600}),
            "Expected time: 38400 baud 1:51 (--fast 1:29), 57600 baud 1:51 (--fast 1:02)");
  EXPECT_EQ(ExpectedTimeLine(2112, {57600}), "Expected time: 57600 baud 1:51 (--fast 1:02)");
}

}  // namespace
}  // namespace tvu
