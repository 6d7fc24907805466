// The line between program and unit: bytes take time, and a speed mismatch garbles them.
#include <limits>

#include "tests/sim/unit_harness.h"

namespace tvu::sim::testing {
namespace {

class Pacing : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(Pacing, ABlockIsJudgedWhenItsLastByteHasArrivedAndTheAnswerTakesItsOwnTime) {
  const double baud = GetParam();
  UnitHarness h;
  h.baud = GetParam();
  h.ReachBlocks();
  // Ten bit times per byte (start, eight data, stop): 1350 bits take 35.16 ms at 38400 and 23.44
  // ms at 57600.
  const double block_ms = 135 * 10 * 1000.0 / baud;   // 35.2 ms at 38400
  const double answer_ms = 11 * 10 * 1000.0 / baud;   // "SEND BLOCK" CR
  h.Send(MakeBlock(0x80, Filled(0x00)));
  // The four waits add up to 0.01 ms before and after the block's end, then 0.01 ms before and
  // after the answer's end, which leaves the CR for the last one.
  EXPECT_EQ(h.Wait(block_ms - 0.01), "");
  EXPECT_EQ(h.unit.stats().blocks_accepted, 0) << "not all bytes are there yet";
  EXPECT_EQ(h.Wait(0.02), "");
  EXPECT_EQ(h.unit.stats().blocks_accepted, 1);
  EXPECT_EQ(h.Wait(answer_ms - 0.02), "SEND BLOCK");
  EXPECT_EQ(h.Wait(0.02), "\r");
}

INSTANTIATE_TEST_SUITE_P(Speeds, Pacing, ::testing::Values(38400u, 57600u));

TEST(Pacing, BytesWrittenInPiecesQueueUpBehindEachOther) {
  UnitHarness h;
  h.ReachBlocks();
  const Bytes block = MakeBlock(0x80, Filled(0x00));
  h.Send(Bytes(block.begin(), block.begin() + 60));
  h.Wait(1);
  h.Send(Bytes(block.begin() + 60, block.end()));
  // The second piece starts when the first has gone out: the block still needs 35.2 ms in all.
  EXPECT_EQ(h.Wait(34), "");
  // 39 ms have passed by now: the block ends at 35.16 ms and the eleven answer bytes need 2.86 ms
  // more.
  EXPECT_EQ(h.Wait(4), "SEND BLOCK\r");
}

// The host wakes when the next byte is due, not on its grid: the unit tells when that is.
TEST(Pacing, TheUnitTellsWhenItsNextByteIsDue) {
  UnitHarness h;
  h.baud = 38400;
  const double byte_ms = 10 * 1000.0 / 38400;
  EXPECT_EQ(h.unit.NextDueInMs(), std::numeric_limits<double>::infinity()) << "nothing planned";
  h.Send("U");
  EXPECT_NEAR(h.unit.NextDueInMs(), byte_ms, 1e-9) << "the program's byte has arrived then";
  EXPECT_EQ(h.Wait(byte_ms), "");
  EXPECT_NEAR(h.unit.NextDueInMs(), byte_ms, 1e-9) << "the first byte of READY reaches the program";
  EXPECT_EQ(h.Wait(byte_ms - 1e-6), "");
  EXPECT_EQ(h.Wait(1e-6), "R");
}

TEST(Pacing, ATimerOfTheUnitIsDueAsWellAsItsBytes) {
  UnitHarness h;
  ASSERT_EQ(h.Exchange("U"), "READY\r");
  ASSERT_EQ(h.Exchange("GO\r", 20), "ERASING...\r");
  // Nothing is on the line; the erase (300 ms from "GO") is what comes next.
  EXPECT_GT(h.unit.NextDueInMs(), 250);
  EXPECT_LT(h.unit.NextDueInMs(), 300);
}

TEST(Pacing, WithoutPacingAnswersAreThereAtOnce) {
  UnitOptions o;
  o.pacing = false;
  UnitHarness h(o);
  EXPECT_EQ(h.Exchange("U", 0), "READY\r");
}

TEST(Flood, FillerInPlaceOfEveryAnswerFasterThanAnyLine) {
  UnitOptions o;
  o.flood = true;
  UnitHarness h(o);
  h.Send("U");
  const std::string got = h.Wait(1);
  // A millisecond at 38400 baud carries four bytes.
  EXPECT_GE(got.size(), 4096u);
  EXPECT_EQ(got.find_first_not_of('~'), std::string::npos);
  EXPECT_EQ(h.Wait(1).size(), got.size());
}

TEST(Speed, AnswerReadAtAnotherSpeedArrivesGarbled) {
  UnitHarness h;
  h.Send("U");
  // Changed after Send, so the unit still understood the U and just its reply is garbled; the byte
  // count stays six.
  h.baud = 9600;  // the program reads at the wrong speed
  const std::string got = h.Wait(100);
  ASSERT_EQ(got.size(), 6u);
  const std::string ready = "READY\r";
  for (std::size_t i = 0; i < got.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(got[i]);
    EXPECT_GE(b, 0x80) << i;
    EXPECT_NE(got[i], ready[i]);
  }
}

TEST(Speed, CommandAtAnotherSpeedThanTheHandshakeIsNotUnderstood) {
  UnitHarness h;
  ASSERT_EQ(h.Exchange("U"), "READY\r");
  h.baud = 57600;
  h.Exchange("GO\r", 1000);
  // Back at the handshake speed, so an answer would be readable if one came.
  h.baud = 38400;
  EXPECT_EQ(h.Wait(1000), "");
  EXPECT_EQ(h.unit.stats().erases, 0);
  EXPECT_EQ(h.unit.stats().garbled_bytes_in, 3);
}

TEST(Speed, BlockAtAnotherSpeedIsNeverWritten) {
  UnitOptions o;
  o.pacing = false;
  UnitHarness h(o);
  h.ReachBlocks();
  h.baud = 57600;
  h.Send(MakeBlock(0x80, Filled(0x00)));
  h.baud = 38400;
  h.Wait(1000);
  EXPECT_EQ(h.unit.stats().blocks_accepted, 0);
  // Erased flash reads 0xFF and the block is all 0x00, so a write would show here.
  EXPECT_EQ(h.unit.Flash()[0x80], 0xFF);
}

TEST(Speed, ApplicationQueriedAtTheUploadSpeedDoesNotAnswer) {
  UnitHarness h;
  h.ReachBlocks();
  h.ReachApplication();
  // ReachApplication left the harness at 9600, so the upload speed has to be set again.
  h.baud = 38400;
  EXPECT_EQ(h.Exchange("<0000/SWR?\r"), "");
  h.baud = 9600;
  EXPECT_EQ(h.Exchange("<0000/SWR?\r"), ">0000/SWR=1.01\r\n");
}

TEST(Speed, GarbleIsRepeatableForASeed) {
  auto run = [](std::uint32_t seed) {
    UnitOptions o;
    o.seed = seed;
    UnitHarness h(o);
    h.Send("U");
    h.baud = 19200;
    return h.Wait(100);
  };
  EXPECT_EQ(run(3), run(3));
  EXPECT_NE(run(3), run(4));
}

TEST(Power, PowerCycleLosesWhatWasOnTheLineAndKeepsTheFlash) {
  UnitHarness h;
  h.ReachBlocks();
  ASSERT_EQ(h.Exchange(MakeBlock(0x80, Filled(0x00))), "SEND BLOCK\r");
  h.Send("UPLOAD DONE\r");
  h.Wait(1);  // half-way through the line
  h.unit.PowerCycle();
  EXPECT_EQ(h.Wait(3000), "");
  EXPECT_EQ(h.unit.phase(), Phase::BootBlock);
  EXPECT_EQ(h.unit.unit_baud(), 0u);
  EXPECT_EQ(h.unit.Flash()[0x80], 0x00);
  EXPECT_EQ(h.unit.stats().power_cycles, 1);
  EXPECT_EQ(h.Exchange("U"), "READY\r");
}

}  // namespace
}  // namespace tvu::sim::testing
