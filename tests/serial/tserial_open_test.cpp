// TSerial's settings, opening and closing, line set-up and error reporting.
#include <functional>

#include "tests/serial/serial_fixture.h"

namespace tvu::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using OpenClose = SerialFixture;

// These are the component's own defaults. Data bits start at d7bit, whereas the fixture's OpenPort
// uses d8bit, so tests that call SetOpen directly run with other line settings.
TEST_F(OpenClose, ConstructionSetsDefaultsAndTouchesNoPort) {
  EXPECT_EQ(serial->Port(), 1);
  EXPECT_EQ(serial->Baudrate(), 9600);
  EXPECT_EQ(serial->Parity(), paNone);
  EXPECT_EQ(serial->DataBits(), d7bit);
  EXPECT_EQ(serial->StopBits(), st1bit);
  EXPECT_EQ(serial->RxQueueSize(), 1024);
  EXPECT_EQ(serial->TxQueueSize(), 1024);
  EXPECT_EQ(serial->FlowMode(), fcNone);
  EXPECT_TRUE(serial->CheckParity());
  EXPECT_EQ(serial->RxEventMode(), rxNormal);
  EXPECT_EQ(serial->MessageStartChar(), '\x02');
  EXPECT_EQ(serial->MessageEndChar(), '\x03');
  EXPECT_EQ(serial->MessageAppendCount(), 0);
  EXPECT_EQ(serial->NotifyErrors(), neDialog);
  EXPECT_FALSE(serial->Open());
  EXPECT_EQ(serial->PortHandle(), 0);
  EXPECT_EQ(serial->MessageState(), 0);
  EXPECT_THAT(driver.calls, IsEmpty());
}

TEST_F(OpenClose, OpenRunsTheDriverSequenceAndLeavesErrorCodeZero) {
  serial->SetOpen(true);
  ASSERT_TRUE(serial->Open());
  // The order matters: the line is set up before events are enabled, and the status read comes
  // last, which leaves the error code at 0 after a good opening.
  EXPECT_THAT(Ops(), ElementsAre("OpenComm", "SetCommState", "SetCommEventMask", "EnableCommNotification",
                                 "GetCommError"));
  const auto id = serial->PortHandle();
  EXPECT_EQ(driver.calls[0].text, "COM1");
  EXPECT_THAT(driver.calls[0].args, ElementsAre(1024, 1024));
  EXPECT_THAT(driver.calls[2].args, ElementsAre(id, EV_RXCHAR | EV_TXEMPTY));
  // The 1 switches notifications on. In the Windows comm API a threshold of -1 turns off the
  // notices based on byte counts, which leaves CN_EVENT, the one code WndProc acts on.
  EXPECT_THAT(driver.calls[3].args, ElementsAre(id, 1, -1, -1));
  EXPECT_EQ(serial->ErrorCode(), 0);
  EXPECT_TRUE(driver.is_open);
  EXPECT_THAT(boxes, IsEmpty());
}

TEST_F(OpenClose, CloseEmptiesBothQueuesStopsNotificationsAndTouchesNothingAfter) {
  OpenPort();
  // Taken before the close so that the driver calls can be compared with the handle that was in
  // use.
  const auto id = serial->PortHandle();
  serial->SetOpen(false);
  EXPECT_FALSE(serial->Open());
  // Notifications stop before the port is released, and CloseComm is the last call. A status read
  // after it would use a handle that is no longer valid.
  EXPECT_THAT(Ops(), ElementsAre("FlushComm", "FlushComm", "EnableCommNotification", "CloseComm"));
  EXPECT_THAT(driver.calls[0].args, ElementsAre(id, 0));
  EXPECT_THAT(driver.calls[1].args, ElementsAre(id, 1));
  EXPECT_THAT(driver.calls[2].args, ElementsAre(id, 0, 0, 0));
  EXPECT_FALSE(driver.is_open);
}

// Covers both closed states, before any opening and after a close. The log is cleared before the
// last call, so it shows that a second close makes no driver call.
TEST_F(OpenClose, OpenFalseWhileClosedTouchesNoPort) {
  serial->SetOpen(false);
  OpenPort();
  serial->SetOpen(false);
  driver.ClearCalls();
  serial->SetOpen(false);
  EXPECT_THAT(driver.calls, IsEmpty());
}

TEST_F(OpenClose, DeviceNameCarriesThePortNumberUnchecked) {
  // Port numbers go into the name as they are, so 0 and 12 give "COM0" and "COM12". Closing in
  // each round lets the next SetPort store its value without a re-open of its own.
  for (const int port : {9, 0, 12}) {
    serial->SetPort(static_cast<sPorts>(port));
    serial->SetOpen(true);
    EXPECT_EQ(driver.open_name, "COM" + std::to_string(port));
    serial->SetOpen(false);
  }
}

TEST_F(OpenClose, LineSettingsReachTheDcb) {
  serial->SetBaudrate(57600);
  serial->SetParity(paSpace);
  serial->SetDataBits(d8bit);
  serial->SetStopBits(st2bit);
  serial->SetOpen(true);
  const Dcb& d = driver.last_dcb;
  EXPECT_EQ(d.BaudRate, 57600);
  EXPECT_EQ(d.ByteSize, 8);
  EXPECT_EQ(d.Parity, 4);
  EXPECT_EQ(d.StopBits, 2);
  // The DCB holds the id in one byte, so only the low byte of the handle fits.
  EXPECT_EQ(d.Id, static_cast<std::uint8_t>(serial->PortHandle() & 0xFF));
  // The XON and XOFF characters are filled in even though flow control is off here.
  EXPECT_EQ(d.XonChar, 0x11);
  EXPECT_EQ(d.XoffChar, 0x13);
  EXPECT_EQ(d.PeChar, '?');
  EXPECT_EQ(d.EofChar, 0);
  EXPECT_EQ(d.EvtChar, 0);
  EXPECT_EQ(d.TxDelay, 0);
  EXPECT_EQ(d.RlsTimeout, 0);

  // The port is open, so each of these changes re-opens it and the driver receives a fresh DCB.
  // One stop bit is coded as 0 and two as 2, so the field is not a count.
  serial->SetParity(PaOdd);
  serial->SetDataBits(d7bit);
  serial->SetStopBits(st1bit);
  EXPECT_EQ(driver.last_dcb.Parity, 1);
  EXPECT_EQ(driver.last_dcb.ByteSize, 7);
  EXPECT_EQ(driver.last_dcb.StopBits, 0);
}

TEST_F(OpenClose, XonLimComesFromTheReceiveQueueAndXoffLimFromTheTransmitQueue) {
  serial->SetOpen(true);
  // Both limits are a third of a queue size in whole numbers: 1024 / 3 = 341, and later 900 / 3 =
  // 300 and 300 / 3 = 100. Unequal sizes are needed to show which queue feeds which limit.
  EXPECT_EQ(driver.last_dcb.XonLim, 341);
  EXPECT_EQ(driver.last_dcb.XoffLim, 341);
  serial->SetRxQueueSize(900);
  serial->SetTxQueueSize(300);
  EXPECT_THAT(driver.calls.back().op, "GetCommError");
  EXPECT_EQ(driver.last_dcb.XonLim, 300);
  EXPECT_EQ(driver.last_dcb.XoffLim, 100);
  // An opening makes five driver calls and ends with GetCommError, so the fifth from the end is
  // the OpenComm of the latest one. Each size write re-opens the port, and only the second opening
  // has both new sizes.
  EXPECT_EQ(driver.calls[driver.calls.size() - 5].op, "OpenComm");
  EXPECT_THAT(driver.calls[driver.calls.size() - 5].args, ElementsAre(900, 300));
}

struct FlowCase {
  eFlowControl mode;
  bool check_parity;
  // The complete flag word is compared, so a stray bit from another mode fails the test.
  std::uint16_t flags;
  // Expected for both the CTS and the DSR timeout. It is 10000 with fcRTS_CTS and 0 in the other
  // modes, fcDTR_DSR included.
  std::uint16_t timeout;
};

class DcbFlow : public SerialFixture, public ::testing::WithParamInterface<FlowCase> {};

// The first opening checks the flags of the mode itself, and the switch to fcNone then checks that
// they are rebuilt from nothing. With fcXON_XOF and parity checking, 0x0305 has to fall back to
// 0x0005.
TEST_P(DcbFlow, FlagWordAndHandshakeTimeouts) {
  const FlowCase& c = GetParam();
  serial->SetFlowMode(c.mode);
  serial->SetCheckParity(c.check_parity);
  serial->SetOpen(true);
  EXPECT_EQ(driver.last_dcb.Flags, c.flags);
  EXPECT_EQ(driver.last_dcb.CtsTimeout, c.timeout);
  EXPECT_EQ(driver.last_dcb.DsrTimeout, c.timeout);
  // A later mode change must not leave flags or timeouts of the earlier one behind.
  serial->SetFlowMode(fcNone);
  EXPECT_EQ(driver.last_dcb.Flags, c.check_parity ? 0x0005 : 0x0001);
  EXPECT_EQ(driver.last_dcb.CtsTimeout, 0);
}

// Every flag word has bit 0x0001, and parity checking adds 0x0004. The modes add their own bits:
// 0x4008 for fcRTS_CTS, 0x2010 for fcDTR_DSR and 0x0300 for fcXON_XOF. So 0x4009 with parity
// checking becomes 0x400D.
INSTANTIATE_TEST_SUITE_P(ByMode, DcbFlow,
                         ::testing::Values(FlowCase{fcNone, false, 0x0001, 0}, FlowCase{fcNone, true, 0x0005, 0},
                                           FlowCase{fcRTS_CTS, false, 0x4009, 10000},
                                           FlowCase{fcRTS_CTS, true, 0x400D, 10000},
                                           FlowCase{fcDTR_DSR, false, 0x2011, 0},
                                           FlowCase{fcDTR_DSR, true, 0x2015, 0},
                                           FlowCase{fcXON_XOF, false, 0x0301, 0},
                                           FlowCase{fcXON_XOF, true, 0x0305, 0}));

// --- which writes re-open ------------------------------------------------------

struct WriteCase {
  // Names the test and also selects behaviour: OnAClosedPortOnlyStores compares it with
  // "OpenTrue", so renaming that row changes what is checked.
  const char* name;
  std::function<void(TSerial&)> write;
  // Whether the write closes and opens an open port. Line settings do so only when the value
  // changes, but the two queue sizes and SetOpen(true) do so even with the same value. Message and
  // notification settings do not.
  bool reopens;
};

class PropertyWrite : public SerialFixture, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(PropertyWrite, OnAnOpenPort) {
  OpenPort();
  driver.InjectRx("abc");
  // Filled directly, because sending through the component would add calls to the log that the
  // branches below count.
  driver.tx_queue.assign({1, 2});
  GetParam().write(*serial);
  EXPECT_TRUE(serial->Open());
  if (GetParam().reopens) {
    EXPECT_EQ(driver.CountCalls("CloseComm"), 1);
    EXPECT_EQ(driver.CountCalls("OpenComm"), 1);
    // A re-open loses what was waiting in both queues. That is why a write of an unchanged line
    // setting must leave the port alone.
    EXPECT_TRUE(driver.rx_queue.empty());
    EXPECT_TRUE(driver.tx_queue.empty());
  } else {
    EXPECT_THAT(driver.calls, IsEmpty());
    EXPECT_EQ(driver.rx_queue.size(), 3u);
    EXPECT_EQ(driver.tx_queue.size(), 2u);
  }
}

TEST_P(PropertyWrite, OnAClosedPortOnlyStores) {
  // Brings the closed component to the fixture's d8bit, so that the "Same" and "Changed" rows mean
  // the same here as on an open port.
  serial->SetDataBits(d8bit);
  GetParam().write(*serial);
  // Opening is the one write in the table that is meant to use the driver on a closed port, so it
  // leaves before the checks for no calls.
  if (std::string(GetParam().name) == "OpenTrue") {
    EXPECT_TRUE(serial->Open());
    return;
  }
  EXPECT_FALSE(serial->Open());
  EXPECT_THAT(driver.calls, IsEmpty());
}

// The fixture opens at Port 1, 9600, paNone, d8bit, st1bit, fcNone, CheckParity true.
INSTANTIATE_TEST_SUITE_P(
    Table, PropertyWrite,
    ::testing::Values(
        WriteCase{"PortSame", [](TSerial& s) { s.SetPort(1); }, false},
        WriteCase{"PortChanged", [](TSerial& s) { s.SetPort(2); }, true},
        WriteCase{"BaudSame", [](TSerial& s) { s.SetBaudrate(9600); }, false},
        WriteCase{"BaudChanged", [](TSerial& s) { s.SetBaudrate(57600); }, true},
        WriteCase{"ParitySame", [](TSerial& s) { s.SetParity(paNone); }, false},
        WriteCase{"ParityChanged", [](TSerial& s) { s.SetParity(paEven); }, true},
        WriteCase{"DataBitsSame", [](TSerial& s) { s.SetDataBits(d8bit); }, false},
        WriteCase{"DataBitsChanged", [](TSerial& s) { s.SetDataBits(d7bit); }, true},
        WriteCase{"StopBitsSame", [](TSerial& s) { s.SetStopBits(st1bit); }, false},
        WriteCase{"StopBitsChanged", [](TSerial& s) { s.SetStopBits(st2bit); }, true},
        WriteCase{"FlowSame", [](TSerial& s) { s.SetFlowMode(fcNone); }, false},
        WriteCase{"FlowChanged", [](TSerial& s) { s.SetFlowMode(fcXON_XOF); }, true},
        WriteCase{"CheckParitySame", [](TSerial& s) { s.SetCheckParity(true); }, false},
        WriteCase{"CheckParityChanged", [](TSerial& s) { s.SetCheckParity(false); }, true},
        WriteCase{"RxQueueSame", [](TSerial& s) { s.SetRxQueueSize(1024); }, true},
        WriteCase{"TxQueueSame", [](TSerial& s) { s.SetTxQueueSize(1024); }, true},
        WriteCase{"OpenTrue", [](TSerial& s) { s.SetOpen(true); }, true},
        WriteCase{"InvalidBaud", [](TSerial& s) { s.SetBaudrate(2000); }, false},
        WriteCase{"MessageEndChar", [](TSerial& s) { s.SetMessageEndChar('\r'); }, false},
        WriteCase{"MessageStartChar", [](TSerial& s) { s.SetMessageStartChar('>'); }, false},
        WriteCase{"AppendCount", [](TSerial& s) { s.SetMessageAppendCount(2); }, false},
        WriteCase{"NotifyErrors", [](TSerial& s) { s.SetNotifyErrors(neNone); }, false},
        WriteCase{"RxEventMode", [](TSerial& s) { s.SetRxEventMode(rxMessage); }, false},
        WriteCase{"Handler", [](TSerial& s) { s.OnRxData = [](TSerial&) {}; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenClose, BaudChangeWhileOpenReopensAtTheNewRate) {
  OpenPort();
  EXPECT_EQ(driver.CurrentBaud(), 9600u);
  serial->SetBaudrate(57600);
  EXPECT_EQ(serial->Baudrate(), 57600);
  EXPECT_EQ(driver.CurrentBaud(), 57600u);
  // The four calls of a close are followed by the five of an opening. The rate reaches the driver
  // through a full re-open, not through a SetCommState on the open port.
  EXPECT_THAT(Ops(), ElementsAre("FlushComm", "FlushComm", "EnableCommNotification", "CloseComm", "OpenComm",
                                 "SetCommState", "SetCommEventMask", "EnableCommNotification", "GetCommError"));
}

struct InvalidBaudCase {
  bool open;
  eNotifyErr mode;
};

class InvalidBaud : public SerialFixture, public ::testing::WithParamInterface<InvalidBaudCase> {};

// A bad rate is refused before anything is stored or re-opened. It bypasses the error reporting
// mode: the box appears even with neNone, and with neEvent the handler is not called.
TEST_P(InvalidBaud, AlwaysABoxRateAndPortUntouched) {
  serial->SetNotifyErrors(GetParam().mode);
  int error_events = 0;
  serial->OnError = [&](TSerial&) { ++error_events; };
  if (GetParam().open) OpenPort();
  // Compared afterwards because a refused rate is not a driver error and must leave the last error
  // code as it was.
  const auto error_before = serial->ErrorCode();
  serial->SetBaudrate(2000);
  EXPECT_THAT(boxes, ElementsAre("Baudrate is not valid"));
  EXPECT_EQ(serial->Baudrate(), 9600);
  EXPECT_EQ(serial->ErrorCode(), error_before);
  EXPECT_EQ(serial->Open(), GetParam().open);
  EXPECT_EQ(error_events, 0);
  EXPECT_THAT(driver.calls, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(OpenOrClosed, InvalidBaud,
                         ::testing::Values(InvalidBaudCase{false, neDialog}, InvalidBaudCase{true, neDialog},
                                           InvalidBaudCase{true, neNone}, InvalidBaudCase{false, neEvent}));

// The port stays closed, so the loop tests only the check and the storing. A rate missing from the
// accepted ones would show a box and keep the previous value.
TEST_F(OpenClose, EveryValidRateIsAccepted) {
  for (const std::uint16_t rate : kValidBaudRates) {
    serial->SetBaudrate(rate);
    EXPECT_EQ(serial->Baudrate(), rate);
  }
  EXPECT_THAT(boxes, IsEmpty());
}

// --- error reporting ----------------------------------------------------------

struct OpenFailureCase {
  const char* name;
  // Negative result that OpenComm is made to return. The component must pass it on unchanged as
  // its ErrorCode.
  std::int16_t code;
  eNotifyErr mode;
  // Whether OnError is set. It is varied separately from the mode, because a handler must stay
  // silent in neDialog and neNone.
  bool handler;
  std::vector<std::string> boxes;
  int events;
};

class OpenFailure : public SerialFixture, public ::testing::WithParamInterface<OpenFailureCase> {};

// A failed opening sets the error code but not the handle, which keeps the value of the last good
// opening. Code that uses the handle therefore has to check Open() as well.
TEST_P(OpenFailure, ReportedByModeAndPortStaysClosed) {
  const OpenFailureCase& c = GetParam();
  // Two good openings first, so the handle the failed one must keep is not the initial 0.
  serial->SetOpen(true);
  serial->SetOpen(true);
  const auto handle = serial->PortHandle();
  ASSERT_NE(handle, 0);
  serial->SetOpen(false);

  driver.open_failures["COM1"] = c.code;
  serial->SetNotifyErrors(c.mode);
  int events = 0;
  if (c.handler) {
    serial->OnError = [&](TSerial& s) {
      ++events;
      // The code and the closed state must already be in place when the event is raised, since a
      // handler learns of the failure by asking the component.
      EXPECT_EQ(s.ErrorCode(), c.code);
      EXPECT_FALSE(s.Open());
    };
  }
  // Drops the calls of the two good openings, so that the log holds the failed attempt alone.
  driver.ClearCalls();
  serial->SetOpen(true);
  EXPECT_FALSE(serial->Open());
  EXPECT_EQ(serial->ErrorCode(), c.code);
  EXPECT_EQ(serial->PortHandle(), handle);
  EXPECT_EQ(boxes, c.boxes);
  EXPECT_EQ(events, c.events);
  EXPECT_THAT(Ops(), ElementsAre("OpenComm"));  // the status refresh of a closed port touches nothing
}

// UnknownCodeDialog shows that a code without a table entry gives no box, although ErrorCode still
// reports -7. EventWithoutHandler shows that neEvent does not fall back to a dialog when no
// handler is set.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenFailure,
    ::testing::Values(
        OpenFailureCase{"MissingDeviceDialog", IE_HARDWARE, neDialog, false, {"Hardware port not available"}, 0},
        OpenFailureCase{"InUseDialog", IE_OPEN, neDialog, true, {"The device is already open"}, 0},
        OpenFailureCase{"UnknownCodeDialog", -7, neDialog, false, {}, 0},
        OpenFailureCase{"EventWithoutHandler", IE_HARDWARE, neEvent, false, {}, 0},
        OpenFailureCase{"EventWithHandler", IE_HARDWARE, neEvent, true, {}, 1},
        OpenFailureCase{"None", IE_HARDWARE, neNone, true, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenClose, EveryTableCodeShowsItsOwnMessage) {
  // Runs with the default neDialog. The boxes are cleared in each round, so one message from an
  // earlier code cannot satisfy a later check.
  for (const CommErrorEntry& entry : kCommErrorTable) {
    boxes.clear();
    driver.open_failures["COM1"] = entry.code;
    serial->SetOpen(true);
    EXPECT_THAT(boxes, ElementsAre(entry.message)) << entry.code;
  }
  // The loop compares the table with itself, so this line ties one entry to a literal text and to
  // its position.
  EXPECT_STREQ(kCommErrorTable[4].message, "Hardware port not available");
}

// Unlike a failed OpenComm, a failed line set-up does not close the port. Its error code also has
// to survive the status read that ends the opening, so an open port does not imply an error code
// of 0.
TEST_F(OpenClose, FailedSetCommStateIsReportedAndThePortStaysOpen) {
  driver.set_state_result = IE_BAUDRATE;
  serial->SetOpen(true);
  EXPECT_TRUE(serial->Open());
  EXPECT_EQ(serial->ErrorCode(), IE_BAUDRATE);
  EXPECT_THAT(boxes, ElementsAre("Invalid baudrate"));
  // Events are still enabled after the failed set-up.
  EXPECT_EQ(driver.CountCalls("SetCommEventMask"), 1);

  driver.set_state_result = 0;
  serial->SetOpen(true);
  EXPECT_EQ(serial->ErrorCode(), 0);
}

// The error code describes the latest attempt. Without the reset, IE_HARDWARE would still be
// reported on a port that has since opened well.
TEST_F(OpenClose, ErrorCodeIsZeroAfterAGoodOpenThatFollowsAFailure) {
  serial->SetNotifyErrors(neNone);
  driver.open_failures["COM1"] = IE_HARDWARE;
  serial->SetOpen(true);
  EXPECT_EQ(serial->ErrorCode(), IE_HARDWARE);
  driver.open_failures.clear();
  serial->SetOpen(true);
  EXPECT_TRUE(serial->Open());
  EXPECT_EQ(serial->ErrorCode(), 0);
}

// --- queues and status -----------------------------------------------------------

TEST_F(OpenClose, FlushesEmptyOnlyTheirOwnQueue) {
  OpenPort();
  driver.InjectRx("abc");
  driver.tx_queue.assign({1, 2});
  serial->FlushRxQueue();
  EXPECT_TRUE(driver.rx_queue.empty());
  EXPECT_EQ(driver.tx_queue.size(), 2u);
  // The first flush emptied the receive queue, so it is filled again to show that the transmit
  // flush spares it.
  driver.InjectRx("abc");
  serial->FlushTxQueue();
  EXPECT_TRUE(driver.tx_queue.empty());
  EXPECT_EQ(driver.rx_queue.size(), 3u);
}

TEST_F(OpenClose, ClosedComponentTouchesNoPortForFlushStatusOrData) {
  // Used for both closed states. The variables hold known values beforehand, so a read that wrote
  // to them in spite of its result 0 would show.
  auto poke = [&] {
    serial->FlushRxQueue();
    serial->FlushTxQueue();
    EXPECT_EQ(serial->RxWaiting(), 0);
    EXPECT_EQ(serial->TxWaiting(), 0);
    serial->SendByte(0x55);
    serial->SendString("U");
    char c = 'k';
    EXPECT_EQ(serial->ReadChar(c), 0);
    EXPECT_EQ(c, 'k');
    std::string s = "keep";
    EXPECT_EQ(serial->ReadString(s), 0);
    EXPECT_EQ(s, "keep");
    // The id passed is the component's own, so comparing handles is not enough to reject the
    // notification. The open state has to be checked too.
    serial->WndProc(serial->PortHandle(), CN_EVENT);
  };
  poke();  // never opened: handle 0
  EXPECT_THAT(driver.calls, IsEmpty());

  OpenPort();
  driver.InjectRx("xyz");
  serial->SetOpen(false);
  // Removes the calls of the close itself, so the log shows just what poke causes.
  driver.ClearCalls();
  poke();  // after a close: the handle is stale
  EXPECT_THAT(driver.calls, IsEmpty());
  EXPECT_TRUE(driver.written.empty());
}

TEST_F(OpenClose, WaitingCountsComeFromAFreshStatusRead) {
  OpenPort();
  driver.InjectRx("abc");
  driver.tx_queue.assign({1, 2});
  EXPECT_EQ(serial->RxWaiting(), 3);
  EXPECT_EQ(serial->TxWaiting(), 2);
  // Two questions cost two status reads, so neither count is answered from a stored value.
  EXPECT_EQ(driver.CountCalls("GetCommError"), 2);
}

TEST_F(OpenClose, DestroyingAnOpenComponentClosesThePortAndStopsNotifications) {
  OpenPort();
  // Saved here because the component no longer exists when the driver calls are checked.
  const auto id = serial->PortHandle();
  int raised = 0;
  serial->OnRxData = [&](TSerial&) { ++raised; };
  driver.InjectRx("late");  // a notification is waiting when the component goes
  serial.reset();
  EXPECT_FALSE(driver.is_open);
  // The destructor goes through the same four calls as SetOpen(false). Switching notifications off
  // is the step that keeps the driver from calling into freed memory.
  EXPECT_THAT(Ops(), ElementsAre("FlushComm", "FlushComm", "EnableCommNotification", "CloseComm"));
  EXPECT_THAT(driver.calls[2].args, ElementsAre(id, 0, 0, 0));
  driver.DeliverPending();  // must not reach the destroyed component
  EXPECT_EQ(raised, 0);
}

// The destructor must not flush or close by handle unless the port is open, as the handle is 0
// here.
TEST_F(OpenClose, DestroyingAClosedComponentTouchesNoPort) {
  serial.reset();
  EXPECT_THAT(driver.calls, IsEmpty());
}

}  // namespace
}  // namespace tvu::testing
