// TSerial over the host driver, on a pseudo-terminal pair each test makes for itself: the test
// plays the far end of the line on the master side.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "serial/ports/port_map.h"
#include "serial/qt/qt_comm_driver.h"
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

// Runs the event loop until `done` holds or the deadline passes.
template <class Pred>
bool PumpUntil(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Runs the event loop for `ms` milliseconds; returns the CPU time the process used meanwhile, as
// a fraction of the time that passed.
double CpuShareWhileIdle(int ms) {
  auto cpu_seconds = [] {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  const double before = cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return (cpu_seconds() - before) / wall;
}

Bytes EveryByteValue() {
  Bytes b;
  for (int v = 0; v < 256; ++v) b.push_back(static_cast<std::uint8_t>(v));
  return b;
}

class QtLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    driver.SetPortOverride(1, pty.slave_path());
    serial->SetNotifyErrors(neNone);
    serial->SetDataBits(d8bit);
    serial->SetCheckParity(false);
  }

  // Collects what the master side has received until `count` bytes are there.
  Bytes FromLine(std::size_t count) {
    Bytes got;
    PumpUntil([&] {
      pty.ReadInto(got);
      return got.size() >= count;
    });
    return got;
  }

  Pty pty;
  QtCommDriver driver;
  std::vector<std::string> boxes;
  std::unique_ptr<TSerial> serial =
      std::make_unique<TSerial>(driver, [this](const std::string& m) { boxes.push_back(m); });
};

TEST_F(QtLine, BytesPassBothWaysAndArrivalsRaiseOnRxDataFromTheEventLoop) {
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

TEST_F(QtLine, BaudChangeWhileOpenReachesTheDeviceAndTheLineStillWorks) {
  serial->SetOpen(true);
  ASSERT_TRUE(serial->Open());
  EXPECT_EQ(pty.SlaveSpeed(), static_cast<speed_t>(B9600));
  serial->SetBaudrate(57600);
  ASSERT_TRUE(serial->Open());
  EXPECT_EQ(serial->ErrorCode(), 0);
  EXPECT_EQ(pty.SlaveSpeed(), static_cast<speed_t>(B57600));

  serial->SendString("GO\r");
  EXPECT_EQ(FromLine(3), (Bytes{'G', 'O', '\r'}));
  std::string text;
  serial->OnRxData = [&](TSerial& s) {
    std::string part;
    if (s.ReadString(part) > 0) text += part;
  };
  pty.Write({'R', 'E', 'A', 'D', 'Y', '\r'});
  EXPECT_TRUE(PumpUntil([&] { return text == "READY\r"; })) << text;
}

TEST_F(QtLine, MessageModeAssemblesFramesArrivingOnTheLine) {
  std::vector<std::string> messages;
  serial->SetRxEventMode(rxMessage);
  serial->OnMessage = [&](TSerial&, ShortText m) { messages.push_back(m.str()); };
  serial->SetOpen(true);
  pty.Write({'x', 2, 'A', 0, 0xFF, 3, 'y', 2, 'B', 3});
  ASSERT_TRUE(PumpUntil([&] { return messages.size() >= 2; }));
  EXPECT_THAT(messages, ElementsAre(std::string("\x02" "A\0\xff\x03", 5), std::string("\x02" "B\x03")));
}

TEST_F(QtLine, TransmitQueueRunningEmptyRaisesOnTxEmpty) {
  int tx_empty = 0;
  serial->OnTxEmpty = [&](TSerial& s) {
    ++tx_empty;
    EXPECT_EQ(s.TxWaiting(), 0);
  };
  serial->SetOpen(true);
  serial->SendString("0123456789");
  EXPECT_TRUE(PumpUntil([&] { return tx_empty >= 1; }));
  EXPECT_EQ(FromLine(10).size(), 10u);
}

TEST_F(QtLine, WaitingCountAndReceiveFlush) {
  serial->SetOpen(true);
  pty.Write({'a', 'b', 'c', 'd'});
  ASSERT_TRUE(PumpUntil([&] { return serial->RxWaiting() == 4; }));
  serial->FlushRxQueue();
  EXPECT_EQ(serial->RxWaiting(), 0);
  std::string s = "old";
  EXPECT_EQ(serial->ReadString(s), 0);
  EXPECT_EQ(s, "old");
}

TEST_F(QtLine, ClosingStopsNotificationsAndDestroyingClosesThePort) {
  int rx_events = 0;
  serial->OnRxData = [&](TSerial&) { ++rx_events; };
  serial->SetOpen(true);
  serial->SetOpen(false);
  EXPECT_EQ(driver.OpenDevice(), "");
  pty.Write({'z'});
  PumpUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(rx_events, 0);

  serial->SetOpen(true);
  ASSERT_TRUE(serial->Open());
  serial.reset();
  EXPECT_EQ(driver.OpenDevice(), "");
  // The device is free again for a new opening.
  QtCommDriver other;
  other.SetPortOverride(1, pty.slave_path());
  const auto id = other.OpenComm("COM1", 1024, 1024);
  EXPECT_GE(id, 0);
  other.CloseComm(id);
}

TEST_F(QtLine, HandlerMayCloseThePortFromInsideTheNotification) {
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

TEST_F(QtLine, FarSideClosingIsALostLineAndLeavesTheEventLoopIdle) {
  std::string text;
  serial->OnRxData = [&](TSerial& s) {
    for (std::string part; s.ReadString(part = "") > 0;) text += part;
  };
  serial->SetOpen(true);
  ASSERT_TRUE(serial->Open());
  pty.Write({'S', 'E', 'N', 'D', '\r'});
  ASSERT_TRUE(PumpUntil([&] { return text == "SEND\r"; }));
  EXPECT_FALSE(serial->LineLost());

  pty.Close();
  ASSERT_TRUE(PumpUntil([&] { return serial->LineLost(); }, std::chrono::seconds(3)));
  EXPECT_TRUE(driver.LineLost());
  EXPECT_TRUE(serial->Open());
  // Nothing keeps polling a descriptor that always reads as ready.
  EXPECT_LT(CpuShareWhileIdle(1000), 0.3);
  // Writing to the lost line fails quietly. (The freed pseudo-terminal's name may already belong
  // to another test's line, so it is not opened again here.)
  serial->SendString("U");
  serial->SendByte(0x55);
  EXPECT_EQ(serial->TxWaiting(), 0);
  EXPECT_TRUE(serial->LineLost());
  serial->SetOpen(false);
  EXPECT_TRUE(serial->LineLost());
  EXPECT_THAT(boxes, IsEmpty());
}

TEST_F(QtLine, FloodingLineIsHeldToTheReceiveQueueSize) {
  serial->SetRxQueueSize(1024);
  serial->SetOpen(true);
  ASSERT_TRUE(serial->Open());
  // Nobody reads: the queue fills to its size and the rest is lost.
  const Bytes chunk(4096, 'f');
  for (int i = 0; i < 8; ++i) {
    pty.Write(chunk);
    PumpUntil([] { return false; }, std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(PumpUntil([&] { return driver.OverrunBytes() >= 8 * 4096 - 1024; })) << driver.OverrunBytes();
  EXPECT_EQ(serial->RxWaiting(), 1024);
  EXPECT_EQ(driver.OverrunBytes(), 8u * 4096u - 1024u);
  const auto id = serial->PortHandle();
  EXPECT_EQ(driver.GetCommError(id, nullptr), 0);  // TSerial's status read took the overrun
  pty.Write({'z'});
  ASSERT_TRUE(PumpUntil([&] { return driver.OverrunBytes() == 8u * 4096u - 1024u + 1; }));
  EXPECT_EQ(driver.GetCommError(id, nullptr), CE_RXOVER);

  // A reader that takes what waits empties it at once; new bytes get in again.
  std::string s;
  std::size_t read = 0;
  while (serial->ReadString(s = "") > 0) read += s.size();
  EXPECT_EQ(read, 1024u);
  std::string text;
  serial->OnRxData = [&](TSerial& ser) {
    for (std::string part; ser.ReadString(part = "") > 0;) text += part;
  };
  pty.Write({'R', 'E', 'A', 'D', 'Y', 0, 'O', 'K', '\r'});
  EXPECT_TRUE(PumpUntil([&] { return text == "READYOK\r"; })) << text;
}

TEST_F(QtLine, SecondOpeningOfTheSameDriverIsInUse) {
  const auto id = driver.OpenComm("COM1", 1024, 1024);
  ASSERT_GE(id, 0);
  EXPECT_EQ(driver.OpenComm("COM1", 1024, 1024), IE_OPEN);
  driver.CloseComm(id);
}

TEST_F(QtLine, SevenDataBitsRefusedByAPtyLeavesThePortOpen) {
  serial->SetDataBits(d7bit);
  serial->SetNotifyErrors(neDialog);
  serial->SetOpen(true);
  EXPECT_TRUE(serial->Open());
  if (serial->ErrorCode() == 0) GTEST_SKIP() << "this pseudo-terminal takes 7 data bits";
  EXPECT_EQ(serial->ErrorCode(), IE_DEFAULT);
  EXPECT_THAT(boxes, ElementsAre("Invalid default parameters"));
}

struct MissingCase {
  const char* name;
  std::string port_name;
  std::string device;  // mapped onto COM2 (empty: no mapping)
  std::int16_t code;
};

class QtMissing : public ::testing::TestWithParam<MissingCase> {};

TEST_P(QtMissing, OpenFailsWithTheMappedCode) {
  QtCommDriver driver;
  if (!GetParam().device.empty()) driver.SetPortOverride(2, GetParam().device);
  EXPECT_EQ(driver.OpenComm(GetParam().port_name, 1024, 1024), GetParam().code);
  EXPECT_EQ(driver.OpenDevice(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, QtMissing,
    ::testing::Values(MissingCase{"MissingDevice", "COM2", "/nonexistent/tvu-tty", IE_HARDWARE},
                      MissingCase{"NotAComName", "LPT2", "/nonexistent/tvu-tty", IE_HARDWARE},
                      MissingCase{"NoNumberZero", "COM0", "", IE_HARDWARE},
                      MissingCase{"NotATerminal", "COM2", "/dev/null", IE_DEFAULT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QtMissingThroughTSerial, MissingDeviceShowsTheHardwareBox) {
  // Through the process-wide map this time.
  SetPortOverride(3, "/nonexistent/tvu-tty3");
  QtCommDriver driver;
  std::vector<std::string> boxes;
  TSerial serial(driver, [&](const std::string& m) { boxes.push_back(m); });
  serial.SetPort(3);
  serial.SetOpen(true);
  SetPortOverride(3, "");
  EXPECT_FALSE(serial.Open());
  EXPECT_EQ(serial.ErrorCode(), IE_HARDWARE);
  EXPECT_THAT(boxes, ElementsAre("Hardware port not available"));
}

TEST(QtInUse, DeviceHeldByAnotherDriverIsInUse) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  QtCommDriver first;
  QtCommDriver second;
  first.SetPortOverride(1, pty.slave_path());
  second.SetPortOverride(1, pty.slave_path());
  const auto id = first.OpenComm("COM1", 1024, 1024);
  ASSERT_GE(id, 0);
  EXPECT_EQ(second.OpenComm("COM1", 1024, 1024), IE_OPEN);
  first.CloseComm(id);
  const auto again = second.OpenComm("COM1", 1024, 1024);
  EXPECT_GE(again, 0);
  second.CloseComm(again);
}

}  // namespace
}  // namespace tvu::testing
