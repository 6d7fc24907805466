// What every driver under TSerial must do on a real line, run against each driver this build
// has: the command line's POSIX driver over the program's own loop, and the window's driver over
// QSerialPort and Qt's event loop. Each test makes a pseudo-terminal pair and plays the far end
// on its master side. What only one driver does stays in that driver's own tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "serial/notification_source.h"
#include "serial/posix/posix_comm_driver.h"
#include "serial/tserial.h"
#include "tests/support/pty_pair.h"
#ifdef TVU_CONTRACT_QT
#include <QCoreApplication>
#include <QEventLoop>

#include "serial/qt/qt_comm_driver.h"
#endif

namespace tvu::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Bytes = std::vector<std::uint8_t>;

// The drivers, with the loop that delivers their notifications.
struct PosixDriverLine {
  using Driver = PosixCommDriver;
  // The short wait returns control to PumpUntil often enough for it to look at its condition and
  // deadline again.
  static void Pump() { WaitForNotifications(std::chrono::milliseconds(10)); }
};
#ifdef TVU_CONTRACT_QT
struct QtDriverLine {
  using Driver = QtCommDriver;
  // processEvents returns at once when nothing is pending, and its 10 ms only bounds the time
  // spent on events. The sleep keeps PumpUntil from spinning on an idle line.
  static void Pump() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};
#endif

template <class Line>
class LineContract : public ::testing::Test {
 protected:
  using Driver = typename Line::Driver;

  // Port 1 is mapped to the slave end of the pseudo-terminal, so opening COM1 opens the test's own
  // line. Eight data bits without parity checking let all 256 byte values through. If the pair
  // cannot be made, the fatal assertion keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    driver.SetPortOverride(1, pty.slave_path());
    serial->SetNotifyErrors(neNone);
    serial->SetDataBits(d8bit);
    serial->SetCheckParity(false);
  }

  // Runs the driver's loop until `done` holds or the deadline passes.
  template <class Pred>
  static bool PumpUntil(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is looked at again after each turn of the loop, before the deadline is tested,
    // so an event delivered by the last turn still counts.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Line::Pump();
    }
    return true;
  }

  // What the far end has received, once `count` bytes are there.
  Bytes FromLine(std::size_t count) {
    // The result of the wait is not passed on: at the deadline the bytes received so far are
    // returned, and the caller's comparison shows what is missing. Pumping while reading also lets
    // the driver go on sending.
    Bytes got;
    PumpUntil([&] {
      pty.ReadInto(got);
      return got.size() >= count;
    });
    return got;
  }

  // Members are destroyed in reverse order, so serial goes first, while the driver it refers to
  // and the boxes its callback fills still exist. Keep serial last.
  PtyPair pty;
  Driver driver;
  std::vector<std::string> boxes;
  std::unique_ptr<TSerial> serial =
      std::make_unique<TSerial>(driver, [this](const std::string& m) { boxes.push_back(m); });
};

#ifdef TVU_CONTRACT_QT
using Drivers = ::testing::Types<PosixDriverLine, QtDriverLine>;
#else
using Drivers = ::testing::Types<PosixDriverLine>;
#endif
class DriverNames {
 public:
  // Gives the suites readable names in place of type numbers. Any type other than PosixDriverLine
  // is named Qt, so a third driver needs its own branch.
  template <class T>
  static std::string GetName(int) {
    if constexpr (std::is_same_v<T, PosixDriverLine>) return "Posix";
    return "Qt";
  }
};
TYPED_TEST_SUITE(LineContract, Drivers, DriverNames);

Bytes EveryByteValue() {
  Bytes b;
  // The counter is an int because a byte would wrap from 255 to 0 and never end the loop.
  for (int v = 0; v < 256; ++v) b.push_back(static_cast<std::uint8_t>(v));
  return b;
}

TYPED_TEST(LineContract, EveryByteValuePassesBothWaysAndArrivalsRaiseOnRxData) {
  Bytes received;
  int rx_events = 0;
  this->serial->OnRxData = [&](TSerial& s) {
    // The handler reads until nothing is left, so one event may deliver many bytes. That is why
    // the test asks for at least one event rather than 256.
    ++rx_events;
    char c = 0;
    while (s.ReadChar(c) == 1) received.push_back(static_cast<std::uint8_t>(c));
  };
  this->serial->SetOpen(true);
  ASSERT_TRUE(this->serial->Open());
  EXPECT_EQ(this->serial->ErrorCode(), 0);
  EXPECT_EQ(this->driver.OpenDevice(), this->pty.slave_path());

  const Bytes all = EveryByteValue();
  for (const std::uint8_t b : all) this->serial->SendByte(b);
  // The explicit length keeps the zero byte and what follows it; a plain literal would end after
  // the U. It shows that SendString goes by length, not by a terminator.
  this->serial->SendString(std::string("U\0\xff", 3));
  Bytes expected = all;
  expected.insert(expected.end(), {'U', 0x00, 0xFF});
  EXPECT_EQ(this->FromLine(expected.size()), expected);

  this->pty.Write(all);
  ASSERT_TRUE(this->PumpUntil([&] { return received.size() >= all.size(); }));
  EXPECT_EQ(received, all);
  EXPECT_GE(rx_events, 1);
  EXPECT_THAT(this->boxes, IsEmpty());
}

TYPED_TEST(LineContract, BaudChangeWhileOpenReachesTheDeviceAndTheLineStillWorks) {
  this->serial->SetOpen(true);
  ASSERT_TRUE(this->serial->Open());
  // No speed has been set yet, so 9600 is the default. A pseudo-terminal has no real line rate but
  // does store the setting, which makes the change to 57600 visible from outside.
  EXPECT_EQ(this->pty.SlaveSpeed(), static_cast<speed_t>(B9600));
  this->serial->SetBaudrate(57600);
  ASSERT_TRUE(this->serial->Open());
  EXPECT_EQ(this->serial->ErrorCode(), 0);
  EXPECT_EQ(this->pty.SlaveSpeed(), static_cast<speed_t>(B57600));
  this->serial->SendString("GO\r");
  EXPECT_EQ(this->FromLine(3), (Bytes{'G', 'O', '\r'}));
}

TYPED_TEST(LineContract, MessageModeAssemblesFramesUpToTheEndCharacter) {
  std::vector<std::string> messages;
  this->serial->SetRxEventMode(rxMessage);
  this->serial->OnMessage = [&](TSerial&, ShortText m) { messages.push_back(m.str()); };
  this->serial->SetOpen(true);
  // Bytes outside a frame are dropped: x and y vanish, while 2, A, 0, 0xFF, 3 becomes a five-byte
  // message with both markers kept. The zero inside the frame must not cut it short.
  this->pty.Write({'x', 2, 'A', 0, 0xFF, 3, 'y', 2, 'B', 3});
  ASSERT_TRUE(this->PumpUntil([&] { return messages.size() >= 2; }));
  // The literals are split because a hex escape takes every hex digit that follows: "\x02A" would
  // be read as the single value 0x2A.
  EXPECT_THAT(messages, ElementsAre(std::string("\x02" "A\0\xff\x03", 5), std::string("\x02" "B\x03")));
}

TYPED_TEST(LineContract, TransmitQueueRunningEmptyRaisesOnTxEmpty) {
  int tx_empty = 0;
  this->serial->OnTxEmpty = [&](TSerial& s) {
    // The queue may run empty more than once while ten bytes go out, so the test counts events but
    // expects no exact number.
    ++tx_empty;
    EXPECT_EQ(s.TxWaiting(), 0);
  };
  this->serial->SetOpen(true);
  this->serial->SendString("0123456789");
  EXPECT_TRUE(this->PumpUntil([&] { return tx_empty >= 1; }));
  EXPECT_EQ(this->FromLine(10).size(), 10u);
}

TYPED_TEST(LineContract, HandlerMayCloseThePortFromInsideTheNotification) {
  int rx_events = 0;
  this->serial->OnRxData = [&](TSerial& s) {
    ++rx_events;
    // Closing here happens while the driver is still delivering its notification, so the driver
    // must cope with its port vanishing before the handler returns.
    s.SetOpen(false);
  };
  this->serial->SetOpen(true);
  this->pty.Write({'a'});
  ASSERT_TRUE(this->PumpUntil([&] { return rx_events == 1; }));
  EXPECT_FALSE(this->serial->Open());
  this->pty.Write({'b'});
  // A condition that never holds turns PumpUntil into 100 ms of pumping, time enough for a stray
  // event from the second byte to show.
  this->PumpUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(rx_events, 1);
}

TYPED_TEST(LineContract, FarSideClosingIsALostLine) {
  std::string text;
  this->serial->OnRxData = [&](TSerial& s) {
    // part is emptied before each read, and the loop ends when ReadString reports nothing more.
    for (std::string part; s.ReadString(part = "") > 0;) text += part;
  };
  this->serial->SetOpen(true);
  this->pty.Write({'S', 'E', 'N', 'D', '\r'});
  // Wait for the text before closing the far end, so that the loss of the line cannot overtake the
  // data.
  ASSERT_TRUE(this->PumpUntil([&] { return text == "SEND\r"; }));
  this->pty.Close();
  ASSERT_TRUE(this->PumpUntil([&] { return this->serial->LineLost(); }));
  EXPECT_TRUE(this->driver.LineLost());
  ComStat st;
  // The loss must also show as CE_IOE in the error bits, for callers that look only there.
  EXPECT_NE(this->driver.GetCommError(this->serial->PortHandle(), &st) & CE_IOE, 0);
}

TYPED_TEST(LineContract, PortInUseIsAnOpenErrorThatSaysItIsBusy) {
  this->serial->SetOpen(true);
  ASSERT_TRUE(this->serial->Open());
  // The same driver opening the port twice gets IE_OPEN. A separate driver gets a negative result
  // with the Busy problem kind, and succeeds once the first has closed.
  EXPECT_EQ(this->driver.OpenComm("COM1", 1024, 1024), IE_OPEN);
  // A second driver of the same kind, as a second program would be.
  typename TestFixture::Driver other;
  other.SetPortOverride(1, this->pty.slave_path());
  EXPECT_LT(other.OpenComm("COM1", 1024, 1024), 0);
  EXPECT_EQ(other.LastOpenProblem().kind, PortProblemKind::Busy);
  this->serial->SetOpen(false);
  const auto id = other.OpenComm("COM1", 1024, 1024);
  EXPECT_GE(id, 0);
  other.CloseComm(id);
}

TYPED_TEST(LineContract, DeviceThatIsNotThereIsAHardwareErrorThatSaysSo) {
  // A driver of its own, since the fixture's is bound to the working line.
  typename TestFixture::Driver missing;
  missing.SetPortOverride(2, "/nonexistent/tty");
  EXPECT_EQ(missing.OpenComm("COM2", 1024, 1024), IE_HARDWARE);
  EXPECT_EQ(missing.LastOpenProblem().kind, PortProblemKind::Missing);
  EXPECT_EQ(missing.LastOpenProblem().device, "/nonexistent/tty");
  EXPECT_FALSE(missing.OpenProblemLines().empty());
}

}  // namespace
}  // namespace tvu::testing
