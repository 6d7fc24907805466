// TSerial over the POSIX driver and the program's own loop, on a pseudo-terminal pair each test
// makes for itself: the test plays the far end of the line on the master side.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <memory>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "serial/notification_source.h"
#include "serial/posix/posix_comm_driver.h"
#include "serial/tserial.h"

namespace tvu::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Bytes = std::vector<std::uint8_t>;

class Pty {
 public:
  Pty() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    slave_path_ = name;
  }
  ~Pty() { Close(); }
  // The far side goes away: the program's side of the line hangs up.
  void Close() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    master_ = slave_ = -1;
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool ok() const { return !slave_path_.empty(); }
  const std::string& slave_path() const { return slave_path_; }
  void Write(const Bytes& b) const { ASSERT_EQ(::write(master_, b.data(), b.size()), static_cast<ssize_t>(b.size())); }
  void ReadInto(Bytes& into) const {
    std::uint8_t buf[512];
    for (ssize_t n; (n = ::read(master_, buf, sizeof buf)) > 0;) into.insert(into.end(), buf, buf + n);
  }
  speed_t SlaveSpeed() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return ::cfgetospeed(&t);
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
};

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

class PosixLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    driver.SetPortOverride(1, pty.slave_path());
    serial->SetNotifyErrors(neNone);
    serial->SetDataBits(d8bit);
    serial->SetCheckParity(false);
  }

  Bytes FromLine(std::size_t count) {
    Bytes got;
    PumpUntil([&] {
      pty.ReadInto(got);
      return got.size() >= count;
    });
    return got;
  }

  Pty pty;
  PosixCommDriver driver;
  std::vector<std::string> boxes;
  std::unique_ptr<TSerial> serial =
      std::make_unique<TSerial>(driver, [this](const std::string& m) { boxes.push_back(m); });
};

TEST_F(PosixLine, EveryByteValuePassesBothWaysAndArrivalsRaiseOnRxData) {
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
  EXPECT_EQ(driver.OpenDevice(), pty.slave_path());

  const Bytes all = EveryByteValue();
  for (const std::uint8_t b : all) serial->SendByte(b);
  serial->SendString(std::string("U\0\xff", 3));
  Bytes expected = all;
  expected.insert(expected.end(), {'U', 0x00, 0xFF});
  EXPECT_EQ(FromLine(expected.size()), expected);

  pty.Write(all);
  ASSERT_TRUE(PumpUntil([&] { return received.size() >= all.size(); }));
  EXPECT_EQ(received, all);
  EXPECT_GE(rx_events, 1);
  EXPECT_THAT(boxes, IsEmpty());
}

TEST_F(PosixLine, BaudChangeWhileOpenReachesTheDeviceAndTheLineStillWorks) {
  serial->SetOpen(true);
  ASSERT_TRUE(serial->Open());
  EXPECT_EQ(pty.SlaveSpeed(), static_cast<speed_t>(B9600));
  serial->SetBaudrate(57600);
  ASSERT_TRUE(serial->Open());
  EXPECT_EQ(serial->ErrorCode(), 0);
  EXPECT_EQ(pty.SlaveSpeed(), static_cast<speed_t>(B57600));
  serial->SendString("GO\r");
  EXPECT_EQ(FromLine(3), (Bytes{'G', 'O', '\r'}));
}

TEST_F(PosixLine, MessageModeAssemblesFramesUpToTheEndCharacter) {
  std::vector<std::string> messages;
  serial->SetRxEventMode(rxMessage);
  serial->OnMessage = [&](TSerial&, ShortText m) { messages.push_back(m.str()); };
  serial->SetOpen(true);
  pty.Write({'x', 2, 'A', 0, 0xFF, 3, 'y', 2, 'B', 3});
  ASSERT_TRUE(PumpUntil([&] { return messages.size() >= 2; }));
  EXPECT_THAT(messages, ElementsAre(std::string("\x02" "A\0\xff\x03", 5), std::string("\x02" "B\x03")));
}

TEST_F(PosixLine, ReadTakesWhatWaitsUpToTheCountWithinTheReceiveQueue) {
  const auto id = driver.OpenComm("COM1", 8, 1024);
  ASSERT_GE(id, 0);
  pty.Write({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b'});
  ::usleep(20000);
  std::uint8_t buf[32] = {};
  EXPECT_EQ(driver.ReadComm(id, buf, 4), 4);
  EXPECT_EQ(std::string(buf, buf + 4), "0123");
  // At most the receive queue's 8 bytes were taken; the rest waited in the system's queue.
  EXPECT_EQ(driver.ReadComm(id, buf, 32), 4);
  EXPECT_EQ(driver.ReadComm(id, buf, 32), 4);
  EXPECT_EQ(std::string(buf, buf + 4), "89ab");
  EXPECT_EQ(driver.ReadComm(id, buf, 32), 0);
  driver.CloseComm(id);
}

TEST_F(PosixLine, TransmitQueueRunningEmptyRaisesOnTxEmpty) {
  int tx_empty = 0;
  serial->OnTxEmpty = [&](TSerial& s) {
    ++tx_empty;
    EXPECT_EQ(s.TxWaiting(), 0);
  };
  serial->SetOpen(true);
  serial->SendString("0123456789");
  EXPECT_EQ(serial->TxWaiting(), 10);
  EXPECT_TRUE(PumpUntil([&] { return tx_empty >= 1; }));
  EXPECT_EQ(FromLine(10).size(), 10u);
}

TEST_F(PosixLine, HandlerMayCloseThePortFromInsideTheNotification) {
  int rx_events = 0;
  serial->OnRxData = [&](TSerial& s) {
    ++rx_events;
    s.SetOpen(false);
  };
  serial->SetOpen(true);
  pty.Write({'a'});
  ASSERT_TRUE(PumpUntil([&] { return rx_events == 1; }));
  EXPECT_FALSE(serial->Open());
  pty.Write({'b'});
  PumpUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(rx_events, 1);
}

TEST_F(PosixLine, FarSideClosingIsALostLine) {
  std::string text;
  serial->OnRxData = [&](TSerial& s) {
    for (std::string part; s.ReadString(part = "") > 0;) text += part;
  };
  serial->SetOpen(true);
  pty.Write({'S', 'E', 'N', 'D', '\r'});
  ASSERT_TRUE(PumpUntil([&] { return text == "SEND\r"; }));
  pty.Close();
  ASSERT_TRUE(PumpUntil([&] { return serial->LineLost(); }));
  EXPECT_TRUE(driver.LineLost());
  ComStat st;
  EXPECT_NE(driver.GetCommError(serial->PortHandle(), &st) & CE_IOE, 0);
}

TEST_F(PosixLine, PortInUseIsAnOpenError) {
  serial->SetOpen(true);
  ASSERT_TRUE(serial->Open());
  EXPECT_EQ(driver.OpenComm("COM1", 1024, 1024), IE_OPEN);
  PosixCommDriver other;
  other.SetPortOverride(1, pty.slave_path());
  EXPECT_EQ(other.OpenComm("COM1", 1024, 1024), IE_OPEN);
  // The report names the device and says it is held, by this very process.
  EXPECT_EQ(other.LastOpenProblem().kind, PortProblemKind::Busy);
  EXPECT_EQ(other.LastOpenProblem().port_name, "COM1");
  ASSERT_FALSE(other.OpenProblemLines().empty());
  EXPECT_THAT(other.OpenProblemLines()[0], ::testing::StartsWith("Device " + pty.slave_path() + ": busy"));
  EXPECT_THAT(other.OpenProblemLines()[0], ::testing::HasSubstr(std::to_string(::getpid())));
  serial->SetOpen(false);
  const auto id = other.OpenComm("COM1", 1024, 1024);
  EXPECT_GE(id, 0);
  other.CloseComm(id);
}

TEST(PosixMissing, DeviceThatIsNotThereIsAHardwareError) {
  PosixCommDriver driver;
  driver.SetPortOverride(2, "/nonexistent/tty");
  EXPECT_EQ(driver.OpenComm("COM2", 1024, 1024), IE_HARDWARE);
  EXPECT_EQ(driver.LastOpenProblem().kind, PortProblemKind::Missing);
  EXPECT_EQ(driver.LastOpenProblem().device, "/nonexistent/tty");
  EXPECT_EQ(driver.OpenComm("LPT1", 1024, 1024), IE_HARDWARE);
  EXPECT_EQ(driver.LastOpenProblem().kind, PortProblemKind::NoDevice);
  EXPECT_THAT(driver.OpenProblemLines(), ElementsAre("LPT1 names no device."));
  // A file that is no terminal is no port either.
  driver.SetPortOverride(3, "/dev/null");
  EXPECT_EQ(driver.OpenComm("COM3", 1024, 1024), IE_HARDWARE);
  EXPECT_EQ(driver.LastOpenProblem().kind, PortProblemKind::NotSerial);
  // A port that opens leaves no problem behind.
  Pty pty;
  ASSERT_TRUE(pty.ok());
  driver.SetPortOverride(4, pty.slave_path());
  const auto id = driver.OpenComm("COM4", 1024, 1024);
  ASSERT_GE(id, 0);
  EXPECT_THAT(driver.OpenProblemLines(), IsEmpty());
  driver.CloseComm(id);
}

}  // namespace
}  // namespace tvu::testing
