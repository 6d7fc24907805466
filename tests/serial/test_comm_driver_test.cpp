// The test driver itself: the rules the component tests rely on.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "tests/support/test_comm_driver.h"

namespace tvu {
namespace {

using ::testing::ElementsAre;

// A serial port held in memory is driven by hand: the test injects received bytes, looks at what
// was written, and decides when queued notifications reach the handler. Notifications need an open
// port, an event in the mask and an enabled sink, so the calls are made in that order. Faults such
// as an overrun are reported through GetCommError, which clears a passing fault as it is read but
// goes on reporting a lost line until the port is closed.
TEST(TestCommDriver, PostsOnlyMaskedEventsAndOnlyWhileASinkIsEnabled) {
  TestCommDriver d;
  int delivered = 0;
  const auto id = d.OpenComm("COM1", 1024, 1024);
  ASSERT_GE(id, 0);
  d.InjectRx("a");
  d.DrainTx();
  EXPECT_EQ(d.PendingNotifications(), 0u);  // no mask yet

  d.SetCommEventMask(id, EV_RXCHAR);
  d.InjectRx("b");
  EXPECT_EQ(d.PendingNotifications(), 0u);  // no sink yet

  d.EnableCommNotification(id, [&](std::int16_t, std::uint32_t) { ++delivered; }, -1, -1);
  d.DrainTx();
  EXPECT_EQ(d.PendingNotifications(), 0u);  // EV_TXEMPTY not masked
  d.InjectRx("c");
  // Only "c" is counted: enabling the sink does not post the earlier "a" and "b" after the fact.
  ASSERT_EQ(d.PendingNotifications(), 1u);
  d.DeliverPending();
  EXPECT_EQ(delivered, 1);
  // Reading the event word clears what it returns, so the second call gives 0. EV_TXEMPTY is
  // absent although the queue was drained, because the mask left it out.
  EXPECT_EQ(d.GetCommEventMask(id, EV_RXCHAR | EV_TXEMPTY), EV_RXCHAR);
  EXPECT_EQ(d.GetCommEventMask(id, EV_RXCHAR | EV_TXEMPTY), 0);

  // An empty function switches the sink off. The mask still holds EV_RXCHAR, so the missing sink
  // alone keeps "d" from being posted.
  d.EnableCommNotification(id, {}, 0, 0);
  d.InjectRx("d");
  EXPECT_EQ(d.PendingNotifications(), 0u);
}

TEST(TestCommDriver, NotificationsQueuedByAHandlerWaitForTheNextDelivery) {
  TestCommDriver d;
  const auto id = d.OpenComm("COM1", 1024, 1024);
  d.SetCommEventMask(id, EV_RXCHAR);
  int delivered = 0;
  d.EnableCommNotification(id, [&](std::int16_t, std::uint32_t) {
    ++delivered;
    d.InjectRx("again");  // an endless talker must not hang DeliverPending
  }, -1, -1);
  d.InjectRx("x");
  // One delivery covers what was queued when it began: "x" runs the handler once, and the
  // notification for "again" stays pending.
  d.DeliverPending();
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(d.PendingNotifications(), 1u);
}

TEST(TestCommDriver, OpenRulesFailuresAndIdentifiers) {
  TestCommDriver d;
  d.open_failures["COM3"] = IE_HARDWARE;
  EXPECT_EQ(d.OpenComm("COM3", 10, 10), IE_HARDWARE);
  EXPECT_FALSE(d.is_open);
  const auto first = d.OpenComm("COM1", 10, 10);
  EXPECT_EQ(d.OpenComm("COM1", 10, 10), IE_OPEN);
  d.CloseComm(first);
  const auto second = d.OpenComm("COM2", 10, 10);
  // An identifier is not handed out again at the next opening, so a stale one can be told from the
  // current one.
  EXPECT_NE(first, second);
  EXPECT_EQ(d.open_name, "COM2");
  // Refused openings are recorded too: COM3, COM1 twice and COM2 make 4.
  EXPECT_EQ(d.CountCalls("OpenComm"), 4);
}

TEST(TestCommDriver, SetCommStateNeedsTheOpenPortsIdAndSetsTheBaud) {
  TestCommDriver d;
  Dcb dcb;
  dcb.BaudRate = 38400;
  EXPECT_EQ(d.SetCommState(dcb), IE_NOPEN);
  d.OpenComm("COM1", 10, 10);
  // The first opening has identifier 0, so the next gets 1, and 0 then serves as the stale
  // identifier below.
  d.CloseComm(0);
  const auto id = d.OpenComm("COM1", 10, 10);
  ASSERT_EQ(id, 1);
  dcb.Id = 0;
  EXPECT_EQ(d.SetCommState(dcb), IE_BADID);
  dcb.Id = 1;
  d.set_state_result = IE_BAUDRATE;
  EXPECT_EQ(d.SetCommState(dcb), IE_BAUDRATE);
  // All three SetCommState calls returned errors, yet the rate reads 38400: a scripted refusal
  // does not keep the baud from being set.
  EXPECT_EQ(d.CurrentBaud(), 38400u);
  d.CloseComm(id);
  EXPECT_EQ(d.CurrentBaud(), 0u);
}

TEST(TestCommDriver, WritesReachTheHookAndReadsHonourTheCountAndErrors) {
  TestCommDriver d;
  std::vector<std::uint8_t> seen;
  d.on_write = [&](const std::uint8_t* p, std::size_t n) { seen.insert(seen.end(), p, p + n); };
  const auto id = d.OpenComm("COM1", 10, 10);
  // 0 would end a C string and 0xFF is -1 as a signed char, so these bytes show that data passes
  // by count and unchanged.
  const std::uint8_t out[] = {0, 0xFF, 7};
  EXPECT_EQ(d.WriteComm(id, out, 3), 3);
  EXPECT_THAT(seen, ElementsAre(0, 0xFF, 7));
  EXPECT_THAT(d.written, ElementsAre(0, 0xFF, 7));
  ComStat st;
  d.InjectRx("abcd");
  d.GetCommError(id, &st);
  EXPECT_EQ(st.cbInQue, 4);
  // Written bytes count as waiting to go out until something drains them.
  EXPECT_EQ(st.cbOutQue, 3);

  std::uint8_t buf[8] = {};
  EXPECT_EQ(d.ReadComm(id, buf, 3), 3);
  EXPECT_EQ(buf[0], 'a');
  // The earlier read left "d" in the queue; the failing read returns -1 and discards it.
  d.read_errors = 1;
  EXPECT_EQ(d.ReadComm(id, buf, 3), -1);
  EXPECT_TRUE(d.rx_queue.empty());
  EXPECT_NE(d.GetCommError(id, &st), 0);  // the fault is in the error word once
  EXPECT_EQ(d.GetCommError(id, &st), 0);
}

TEST(TestCommDriver, ReceiveQueueHoldsAtMostItsSizeAndCountsTheRestAsAnOverrun) {
  TestCommDriver d;
  const auto id = d.OpenComm("COM1", 8, 10);
  d.InjectRx("0123456");
  EXPECT_EQ(d.GetCommError(id, nullptr), 0);
  // Seven bytes wait in a queue of 8, so "7" fits while "8" and "9" are dropped: the oldest bytes
  // are kept and the overrun is 2.
  d.InjectRx("789");
  EXPECT_EQ(d.rx_queue.size(), 8u);
  EXPECT_EQ(d.overrun_bytes, 2u);
  EXPECT_EQ(d.GetCommError(id, nullptr), CE_RXOVER);
  EXPECT_EQ(d.GetCommError(id, nullptr), 0);
  std::uint8_t buf[16] = {};
  ASSERT_EQ(d.ReadComm(id, buf, 16), 8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buf), 8), "01234567");
}

TEST(TestCommDriver, ALostLineHandsOverWhatCameThenFailsUntilClosed) {
  TestCommDriver d;
  const auto id = d.OpenComm("COM1", 1024, 1024);
  d.SetCommEventMask(id, EV_RXCHAR | EV_TXEMPTY);
  int delivered = 0;
  d.EnableCommNotification(id, [&](std::int16_t, std::uint32_t) { ++delivered; }, -1, -1);
  d.InjectRx("ab");
  // The notification for "ab" is delivered first, so the one pending after LoseLine can only come
  // from the loss.
  d.DeliverPending();
  d.LoseLine();
  ASSERT_EQ(d.PendingNotifications(), 1u);  // a reader is sent to find out
  d.DeliverPending();
  EXPECT_EQ(delivered, 2);

  d.InjectRx("never");
  std::uint8_t buf[8] = {};
  // "never" arrives after the loss and is not queued, so the read gets just "ab"; the error shows
  // once those are gone.
  EXPECT_EQ(d.ReadComm(id, buf, 8), 2);
  EXPECT_EQ(d.ReadComm(id, buf, 8), -1);
  const std::uint8_t out = 'U';
  EXPECT_EQ(d.WriteComm(id, &out, 1), -1);
  EXPECT_TRUE(d.written.empty());
  EXPECT_EQ(d.GetCommError(id, nullptr), CE_IOE);
  EXPECT_EQ(d.GetCommError(id, nullptr), CE_IOE);  // it does not pass

  d.CloseComm(id);
  const auto again = d.OpenComm("COM1", 1024, 1024);
  EXPECT_FALSE(d.line_lost());
  EXPECT_EQ(d.GetCommError(again, nullptr), 0);
  EXPECT_EQ(d.WriteComm(again, &out, 1), 1);
}

}  // namespace
}  // namespace tvu
