// TSerial on a line that fails: the device going away, a receive queue that overflows.
#include "tests/serial/serial_fixture.h"

namespace tvu::testing {
namespace {

using Line = SerialFixture;

// The main window's reader: everything that waits, in one notification.
std::string ReadAll(TSerial& s) {
  std::string text;
  for (std::string part; s.ReadString(part = "") > 0;) text += part;
  return text;
}

TEST_F(Line, DeviceGoneIsNoticedByTheReaderTheNotificationBrings) {
  std::string received;
  serial->OnRxData = [&](TSerial& s) { received += ReadAll(s); };
  OpenPort();
  EXPECT_FALSE(serial->LineLost());
  driver.InjectRx("SEND BLOCK\r");
  driver.LoseLine();
  driver.DeliverPending();
  // What came before the loss is not lost with it.
  EXPECT_EQ(received, "SEND BLOCK\r");
  EXPECT_TRUE(serial->LineLost());
  EXPECT_TRUE(serial->Open());  // the port stays open until the program closes it
}

struct NoticeCase {
  const char* name;
  void (*use)(TSerial&);
};

class LineLostNoticedBy : public SerialFixture, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(LineLostNoticedBy, AnyUseOfThePort) {
  OpenPort();
  driver.LoseLine();
  GetParam().use(*serial);
  EXPECT_TRUE(serial->LineLost());
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineLostNoticedBy,
    ::testing::Values(NoticeCase{"SendByte", [](TSerial& s) { s.SendByte('x'); }},
                      NoticeCase{"SendString", [](TSerial& s) { s.SendString("U"); }},
                      NoticeCase{"ReadChar", [](TSerial& s) {
                                   char c = 0;
                                   s.ReadChar(c);
                                 }},
                      NoticeCase{"RxWaiting", [](TSerial& s) { s.RxWaiting(); }},
                      NoticeCase{"MessageMode", [](TSerial& s) {
                                   s.SetRxEventMode(rxMessage);
                                   s.OnMessage = [](TSerial&, ShortText) {};
                                   s.WndProc(s.PortHandle(), CN_EVENT);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Line, AnOrdinaryLineErrorIsNotALostLine) {
  OpenPort();
  driver.InjectRx("abc");
  driver.read_errors = 1;
  std::string s;
  EXPECT_EQ(serial->ReadString(s), -1);
  EXPECT_FALSE(serial->LineLost());
}

TEST_F(Line, LostStaysUntilAnOpeningSucceeds) {
  OpenPort();
  driver.LoseLine();
  serial->SendString("U");
  ASSERT_TRUE(serial->LineLost());
  serial->SetOpen(false);
  EXPECT_TRUE(serial->LineLost());
  // The device is still gone: the new opening fails, and the line is still lost.
  driver.open_failures["COM1"] = IE_HARDWARE;
  serial->SetOpen(true);
  EXPECT_FALSE(serial->Open());
  EXPECT_TRUE(serial->LineLost());
  // It is back.
  driver.open_failures.clear();
  serial->SetOpen(true);
  ASSERT_TRUE(serial->Open());
  EXPECT_FALSE(serial->LineLost());
  serial->SendString("U");
  EXPECT_FALSE(serial->LineLost());
}

TEST_F(Line, AFloodCostsAtMostTheReceiveQueueAndEveryNotificationTakesAllThatWaits) {
  serial->SetRxQueueSize(1024);
  std::size_t read = 0;
  int notifications = 0;
  serial->OnRxData = [&](TSerial& s) {
    ++notifications;
    read += ReadAll(s).size();
    EXPECT_EQ(s.RxWaiting(), 0);
  };
  OpenPort();
  const std::string burst(5000, 'x');
  for (int i = 0; i < 20; ++i) {
    driver.InjectRx(burst);
    EXPECT_LE(driver.rx_queue.size(), 1024u);
    driver.DeliverPending();
  }
  EXPECT_EQ(notifications, 20);
  EXPECT_EQ(read, 20u * 1024u);
  EXPECT_EQ(driver.overrun_bytes, 20u * (5000u - 1024u));
  EXPECT_FALSE(serial->LineLost());
}

}  // namespace
}  // namespace tvu::testing
