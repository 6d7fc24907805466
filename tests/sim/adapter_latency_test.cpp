// The adapter between the virtual unit and the program holds short replies for its latency
// timer and passes full packets at once.
#include <gtest/gtest.h>

#include <string>

#include "sim/adapter_latency.h"

namespace tvu::sim {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(AdapterLatency, AShortReplyWaitsForTheTimerFromItsFirstByte) {
  AdapterLatency adapter(16);
  EXPECT_TRUE(adapter.Pass(Bytes("SEND "), 100).empty());
  EXPECT_TRUE(adapter.Pass(Bytes("BLOCK\r\n"), 108).empty());
  // The deadline counts from the first byte at 100, so 100 + 16 = 116. The bytes added at 108 join
  // the same hold without moving it, and 115.9 is still too early.
  EXPECT_TRUE(adapter.Pass({}, 115.9).empty());
  EXPECT_EQ(adapter.Pass({}, 116), Bytes("SEND BLOCK\r\n"));
  EXPECT_EQ(adapter.held(), 0u);
  // The timer starts again with the next byte.
  EXPECT_TRUE(adapter.Pass(Bytes("U"), 200).empty());
  // An empty Pass only moves the clock on. The deadline here was 216, and a call that comes later
  // still gets the held byte.
  EXPECT_EQ(adapter.Pass({}, 217), Bytes("U"));
}

TEST(AdapterLatency, AFullPacketGoesAtOnceAndTheRestWaits) {
  AdapterLatency adapter(16);
  const std::string text(70, 'x');
  const std::vector<std::uint8_t> out = adapter.Pass(Bytes(text), 0);
  EXPECT_EQ(out.size(), AdapterLatency::kPacketBytes);
  // 70 bytes less one full packet of 62 leaves 8, which wait for the timer.
  EXPECT_EQ(adapter.held(), 8u);
  EXPECT_EQ(adapter.Pass({}, 16).size(), 8u);
}

TEST(AdapterLatency, NoLatencyPassesEverythingAtOnce) {
  AdapterLatency adapter(0);
  EXPECT_EQ(adapter.Pass(Bytes("READY\r\n"), 0), Bytes("READY\r\n"));
}

TEST(AdapterLatency, TheLowLatencyRequestSetsTheTimerToOneMillisecond) {
  AdapterLatency adapter(16);
  EXPECT_TRUE(adapter.RequestLowLatency());
  EXPECT_EQ(adapter.latency_ms(), 1);
  EXPECT_TRUE(adapter.Pass(Bytes("SEND BLOCK\r"), 100).empty());
  // The release time is absolute, on the same clock as the time given to Pass: 100 + 1.
  EXPECT_EQ(adapter.NextReleaseMs(), 101);
  EXPECT_EQ(adapter.Pass({}, 101), Bytes("SEND BLOCK\r"));
}

TEST(AdapterLatency, ADriverThatRefusesTheRequestKeepsItsTimer) {
  // The second argument makes the adapter refuse the request, so the deadline below stays 100 +
  // 16.
  AdapterLatency adapter(16, true);
  EXPECT_FALSE(adapter.RequestLowLatency());
  EXPECT_EQ(adapter.latency_ms(), 16);
  EXPECT_TRUE(adapter.Pass(Bytes("SEND BLOCK\r"), 100).empty());
  EXPECT_EQ(adapter.NextReleaseMs(), 116);
}

}  // namespace
}  // namespace tvu::sim
