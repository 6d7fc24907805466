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
#include "tests/support/pty_pair.h"

namespace tvu::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Bytes = std::vector<std::uint8_t>;

using Pty = PtyPair;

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
