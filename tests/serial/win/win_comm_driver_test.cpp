// TSerial over the Windows driver on a real COM port pair: TVU_TEST_COM_A and TVU_TEST_COM_B name
// two COM ports that are the two ends of one line (under Wine: the dosdevices links of a
// pseudo-terminal pair). The program's side is TSerial on A; the far end is a second driver on B.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "serial/notification_source.h"
#include "serial/tserial.h"
#include "serial/win/win_comm_driver.h"

namespace tvu::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Bytes = std::vector<std::uint8_t>;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

// Runs the drivers' loop until `done` holds or the deadline passes.
template <class Pred>
bool PumpUntil(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    WaitForNotifications(std::chrono::milliseconds(10));
  }
  return true;
}

Bytes EveryByteValue() {
  Bytes b;
  for (int v = 0; v < 256; ++v) b.push_back(static_cast<std::uint8_t>(v));
  return b;
}

Dcb LineSettings(std::int16_t id, std::uint16_t baud) {
  Dcb d;
  d.Id = static_cast<std::uint8_t>(id & 0xFF);
  d.BaudRate = baud;
  d.ByteSize = 8;
  d.Flags = fBinary;
  return d;
}

// The far end of the line: a driver of its own on port B, read and written directly.
class FarEnd {
 public:
  explicit FarEnd(const std::string& port) {
    id_ = driver_.OpenComm(port, 4096, 4096);
    if (id_ >= 0) driver_.SetCommState(LineSettings(id_, 38400));
  }
  ~FarEnd() {
    if (id_ >= 0) driver_.CloseComm(id_);
  }
  bool ok() const { return id_ >= 0; }
  std::int16_t id() const { return id_; }
  WinCommDriver& driver() { return driver_; }
  void Write(const Bytes& b) {
    ASSERT_EQ(driver_.WriteComm(id_, b.data(), static_cast<std::int16_t>(b.size())), static_cast<std::int16_t>(b.size()));
  }
  void ReadInto(Bytes& into) {
    std::uint8_t buf[512];
    for (std::int16_t n; (n = driver_.ReadComm(id_, buf, sizeof buf)) > 0;) into.insert(into.end(), buf, buf + n);
  }

 private:
  WinCommDriver driver_;
  std::int16_t id_ = -1;
};

class WinLine : public ::testing::Test {
 protected:
  void SetUp() override {
    port_a = Env("TVU_TEST_COM_A");
    port_b = Env("TVU_TEST_COM_B");
    if (port_a.size() != 4 || port_b.empty()) GTEST_SKIP() << "TVU_TEST_COM_A (COM1..COM9) and TVU_TEST_COM_B not set";
    far = std::make_unique<FarEnd>(port_b);
    ASSERT_TRUE(far->ok()) << port_b << " did not open";
    // TSerial's ports are numbers: COM A is reached as the number it has.
    serial->SetPort(static_cast<sPorts>(port_a[3] - '0'));
    serial->SetNotifyErrors(neNone);
    serial->SetDataBits(d8bit);
    serial->SetCheckParity(false);
    serial->SetBaudrate(38400);
  }

  // Collects what the far end has received until `count` bytes are there.
  Bytes FromLine(std::size_t count) {
    Bytes got;
    PumpUntil([&] {
      far->ReadInto(got);
      return got.size() >= count;
    });
    return got;
  }

  std::string port_a, port_b;
  std::unique_ptr<FarEnd> far;
  WinCommDriver driver;
  std::vector<std::string> boxes;
  std::unique_ptr<TSerial> serial =
      std::make_unique<TSerial>(driver, [this](const std::string& m) { boxes.push_back(m); });
};

TEST_F(WinLine, EveryByteValuePassesBothWaysAndArrivalsRaiseOnRxData) {
  Bytes received;
  int rx_events = 0;
  serial->OnRxData = [&](TSerial& s) {
    ++rx_events;
    char c = 0;
    while (s.ReadChar(c) == 1) received.push_back(static_cast<std::uint8_t>(c));
  };
  serial->SetOpen(true);
  ASSERT_TRUE(serial->Open());
  EXPECT_EQ(serial->ErrorCode(), 0);
  EXPECT_EQ(driver.OpenDevice(), port_a);

  const Bytes all = EveryByteValue();
  for (const std::uint8_t b : all) serial->SendByte(b);
  serial->SendString(std::string("U\0\xff", 3));
  Bytes expected = all;
  expected.insert(expected.end(), {'U', 0x00, 0xFF});
  EXPECT_EQ(FromLine(expected.size()), expected);

  far->Write(all);
  ASSERT_TRUE(PumpUntil([&] { return received.size() >= all.size(); }));
  EXPECT_EQ(received, all);
  EXPECT_GE(rx_events, 1);
  EXPECT_THAT(boxes, IsEmpty());
}

TEST_F(WinLine, BaudChangeWhileOpenIsTakenAndTheLineStillWorks) {
  serial->SetBaudrate(19200);
  serial->SetOpen(true);
  ASSERT_TRUE(serial->Open());
  EXPECT_EQ(serial->ErrorCode(), 0);
  serial->SendString("AT");
  EXPECT_EQ(FromLine(2), (Bytes{'A', 'T'}));

  serial->SetBaudrate(57600);
  ASSERT_TRUE(serial->Open());
  EXPECT_EQ(serial->ErrorCode(), 0);
  EXPECT_EQ(serial->PortDCB().BaudRate, 57600);
  // The far end follows, as a unit does after the change.
  EXPECT_EQ(far->driver().SetCommState(LineSettings(far->id(), 57600)), 0);

  serial->SendString("GO\r");
  EXPECT_EQ(FromLine(3), (Bytes{'G', 'O', '\r'}));
  std::string text;
  serial->OnRxData = [&](TSerial& s) {
    std::string part;
    if (s.ReadString(part) > 0) text += part;
  };
  far->Write({'R', 'E', 'A', 'D', 'Y', '\r'});
  EXPECT_TRUE(PumpUntil([&] { return text == "READY\r"; })) << text;
}

TEST_F(WinLine, MessageModeAssemblesFramesUpToTheEndCharacter) {
  std::vector<std::string> messages;
  serial->SetRxEventMode(rxMessage);
  serial->OnMessage = [&](TSerial&, ShortText m) { messages.push_back(m.str()); };
  serial->SetOpen(true);
  far->Write({'x', 2, 'A', 0, 0xFF, 3, 'y', 2, 'B', 3});
  ASSERT_TRUE(PumpUntil([&] { return messages.size() >= 2; }));
  EXPECT_THAT(messages, ElementsAre(std::string("\x02" "A\0\xff\x03", 5), std::string("\x02" "B\x03")));
}

TEST_F(WinLine, ReadTakesWhatWaitsUpToTheCount) {
  const auto id = driver.OpenComm(port_a, 1024, 1024);
  ASSERT_GE(id, 0);
  ASSERT_EQ(driver.SetCommState(LineSettings(id, 38400)), 0);
  far->Write({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
  ComStat st;
  ASSERT_TRUE(PumpUntil([&] {
    driver.GetCommError(id, &st);
    return st.cbInQue == 10;
  }));
  std::uint8_t buf[16] = {};
  EXPECT_EQ(driver.ReadComm(id, buf, 4), 4);
  EXPECT_EQ(std::string(buf, buf + 4), "0123");
  EXPECT_EQ(driver.ReadComm(id, buf, 16), 6);
  EXPECT_EQ(std::string(buf, buf + 6), "456789");
  EXPECT_EQ(driver.ReadComm(id, buf, 16), 0);
  driver.CloseComm(id);
}

TEST_F(WinLine, TransmitQueueRunningEmptyRaisesOnTxEmpty) {
  int tx_empty = 0;
  serial->OnTxEmpty = [&](TSerial& s) {
    ++tx_empty;
    EXPECT_EQ(s.TxWaiting(), 0);
  };
  serial->SetOpen(true);
  serial->SendString("0123456789");
  EXPECT_GT(serial->TxWaiting(), 0);
  EXPECT_TRUE(PumpUntil([&] { return tx_empty >= 1; }));
  EXPECT_EQ(FromLine(10).size(), 10u);
}

TEST_F(WinLine, HandlerMayCloseThePortFromInsideTheNotification) {
  int rx_events = 0;
  serial->OnRxData = [&](TSerial& s) {
    ++rx_events;
    s.SetOpen(false);
  };
  serial->SetOpen(true);
  far->Write({'a'});
  ASSERT_TRUE(PumpUntil([&] { return rx_events == 1; }));
  EXPECT_FALSE(serial->Open());
  far->Write({'b'});
  PumpUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(rx_events, 1);
}

TEST_F(WinLine, PortInUseIsAnOpenError) {
  serial->SetOpen(true);
  ASSERT_TRUE(serial->Open());
  WinCommDriver other;
  EXPECT_EQ(other.OpenComm(port_a, 1024, 1024), IE_OPEN);
  // And the same driver a second time.
  EXPECT_EQ(driver.OpenComm(port_a, 1024, 1024), IE_OPEN);

  // Through TSerial: the port another program holds does not open, and the error code says why.
  WinCommDriver second_driver;
  TSerial second(second_driver);
  second.SetPort(static_cast<sPorts>(port_a[3] - '0'));
  second.SetNotifyErrors(neNone);
  second.SetOpen(true);
  EXPECT_FALSE(second.Open());
  EXPECT_EQ(second.ErrorCode(), IE_OPEN);
}

TEST(WinMissing, PortThatIsNotThereIsAHardwareError) {
  // COM9 has no device in the test's Wine prefix; TVU_TEST_COM_MISSING may name another.
  std::string missing = Env("TVU_TEST_COM_MISSING");
  if (missing.empty()) missing = "COM9";
  WinCommDriver driver;
  EXPECT_EQ(driver.OpenComm(missing, 1024, 1024), IE_HARDWARE);
  driver.SetPortOverride(3, "\\\\.\\NoSuchPortAnywhere");
  EXPECT_EQ(driver.OpenComm("COM3", 1024, 1024), IE_HARDWARE);
  EXPECT_EQ(driver.OpenComm("LPT1x", 1024, 1024), IE_HARDWARE);
}

TEST(WinDevicePath, ComNamesBecomeDevicePathsAndFullPathsStay) {
  EXPECT_EQ(WindowsDevicePath("COM5"), "\\\\.\\COM5");
  EXPECT_EQ(WindowsDevicePath("COM12"), "\\\\.\\COM12");
  EXPECT_EQ(WindowsDevicePath("\\\\.\\COM12"), "\\\\.\\COM12");
}

}  // namespace
}  // namespace tvu::testing
