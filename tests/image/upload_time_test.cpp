// The duration estimate shown with the block count, and the two-digit number format it uses.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "image/upload_time.h"

namespace tvu {
namespace {

// Follows a duration from block count and line rate to the words shown, testing each layer by
// itself as well as the whole. UploadTimeText is run over a table of counts and rates, while
// MinutesEstimateText, BaudFactor, LineMsPerBlock and GeneralNumberText are called directly, so a
// failure shows which layer moved. The texts start with a space, which belongs to the expected
// result.
struct Estimate {
  std::int32_t blocks;
  std::uint16_t baud;
  const char* text;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Estimate.
void PrintTo(const Estimate& e, std::ostream* os) { *os << e.blocks << " blocks at " << e.baud; }

class UploadEstimate : public ::testing::TestWithParam<Estimate> {};

TEST_P(UploadEstimate, ForTheBlockCountAndTheRate) {
  EXPECT_EQ(UploadTimeText(GetParam().blocks, GetParam().baud), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, UploadEstimate,
                         ::testing::Values(Estimate{487, 57600, " less than 1 minute"},     // W 0.5
                                           Estimate{974, 57600, " about 1 minute"},         // W 1.0
                                           Estimate{1461, 57600, " about 1.5 minutes"},     // W 1.5
                                           Estimate{2000, 38400, " about 2.3 minutes"},     // W 2.25
                                           Estimate{32768, 38400, " about 37 minutes"},     // W 37
                                           Estimate{0, 38400, " less than 1 minute"},
                                           Estimate{710, 57600, " less than 1 minute"},     // W 0.75
                                           Estimate{1200, 57600, " about 1 minute"},        // W 1.25
                                           Estimate{2000, 9600, " about 4 minutes"},        // W 4.0 (factor 2)
                                           Estimate{32768, 4800, " about 100 minutes"},     // W 101
                                           Estimate{1000, 300, " about 3 minutes"}));      // any other rate: 3.0

TEST(UploadEstimate, MinutesInTheWindowsWords) {
  EXPECT_EQ(MinutesEstimateText(0.7), " less than 1 minute");
  EXPECT_EQ(MinutesEstimateText(1.02), " about 1 minute");
  EXPECT_EQ(MinutesEstimateText(1.48), " about 1.5 minutes");
}

TEST(UploadEstimate, LineTimeOfOneBlock) {
  // Both figures fit 1460 bits per block: 1460 / 38400 s is 38.02 ms.
  EXPECT_NEAR(LineMsPerBlock(38400), 38.02, 0.01);
  EXPECT_NEAR(LineMsPerBlock(57600), 25.35, 0.01);
}

TEST(UploadEstimate, FactorsOfTheRates) {
  EXPECT_EQ(BaudFactor(57600), 1.0);
  EXPECT_EQ(BaudFactor(38400), 1.1);
  EXPECT_EQ(BaudFactor(19200), 1.5);
  EXPECT_EQ(BaudFactor(9600), 2.0);
  EXPECT_EQ(BaudFactor(4800), 3.0);
  EXPECT_EQ(BaudFactor(2400), 5.0);
  EXPECT_EQ(BaudFactor(1200), 10.0);
  EXPECT_EQ(BaudFactor(14400), 3.0);
}

// Exact halves go away from zero: 2.25 gives 2.3 and -2.25 gives -2.3. Rounding may carry into a
// new digit (99.5 gives 100), and large values keep plain notation (112.25 gives 110).
TEST(GeneralNumber, TwoSignificantDigitsHalfUp) {
  const std::pair<double, const char*> cases[] = {
      {1.5, "1.5"},   {2.0, "2"},     {2.25, "2.3"},  {5.75, "5.8"}, {10.5, "11"},   {33.75, "34"},
      {37, "37"},     {0.5, "0.5"},   {0.75, "0.75"}, {9.75, "9.8"}, {99.5, "100"},
      {112.25, "110"}, {0.0, "0"},    {1.25, "1.3"},  {14.25, "14"}, {-2.25, "-2.3"}, {0.035, "0.035"},
  };
  for (const auto& [w, text] : cases) EXPECT_EQ(GeneralNumberText(w), text) << w;
}

}  // namespace
}  // namespace tvu
