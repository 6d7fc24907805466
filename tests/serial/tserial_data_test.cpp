// TSerial's data path: notifications, message assembly, reading and writing.
#include "tests/serial/serial_fixture.h"

namespace tvu::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using DataPath = SerialFixture;

// --- message assembly ---------------------------------------------------------

struct MessageCase {
  // Becomes the first part of the generated test name, so it must be unique in the table and hold
  // only characters that gtest accepts there.
  const char* name;
  char start;
  char end;
  // How many bytes are taken after the end character, whatever they are. With 1, the input STX A
  // ETX STX gives a four-byte message, and the last STX starts nothing new.
  std::uint16_t append;
  std::string input;
  // Expected texts in order of delivery, with the start, end and appended bytes included. An empty
  // list means that no message may be delivered.
  std::vector<std::string> messages;
};

// The parameter pairs a table row with the per-byte flag, so the 12 rows below run as 24 tests.
class MessageAssembly : public SerialFixture,
                        public ::testing::WithParamInterface<std::tuple<MessageCase, bool>> {};

// Each case runs with the whole input in one notification and with one notification per byte:
// the result must not depend on how the driver splits the arrivals.
TEST_P(MessageAssembly, DeliversExactlyTheFramedMessages) {
  const auto& [c, per_byte] = GetParam();
  serial->SetRxEventMode(rxMessage);
  serial->SetMessageStartChar(c.start);
  serial->SetMessageEndChar(c.end);
  serial->SetMessageAppendCount(c.append);
  std::vector<std::string> got;
  // The handler is set before any byte arrives because message mode without one leaves the bytes
  // in the driver, as MessageModeWithoutHandlerReadsAndRaisesNothing shows.
  serial->OnMessage = [&](TSerial& s, ShortText m) {
    EXPECT_EQ(&s, serial.get());
    got.push_back(m.str());
  };
  OpenPort();
  if (per_byte) {
    // Delivering after each byte makes the component carry a half-built message from one
    // notification to the next. Injecting everything first would let a single notification read it
    // all.
    for (const char ch : c.input) {
      driver.InjectRx(std::string(1, ch));
      driver.DeliverPending();
    }
  } else {
    driver.InjectRx(c.input);
    driver.DeliverPending();
  }
  EXPECT_EQ(got, c.messages);
  // Bytes outside a message have to be read as well, such as the "xx" and "y" of OutsideDropped.
  // They are dropped, not left in the driver.
  EXPECT_TRUE(driver.rx_queue.empty());
}

// Longer than the 255 characters a message text can hold. STX takes the first place, so 254 of the
// 300 letters fit and the ETX is missing from the expected text.
const std::string kLong(300, 'a');

// Some rows depend on the order of the checks. In StartRestarts the second STX throws "AB" away.
// In StartEqualsEnd each '#' acts as a start, so no message ever ends. In UnitReply '\r' ends the
// message and the append count of 1 adds the '\n', while "junk" and "rest" fall away. The explicit
// length 2 is needed because a string built from a bare literal would stop at its zero byte.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageAssembly,
    ::testing::Combine(
        ::testing::Values(
            MessageCase{"OutsideDropped", 2, 3, 0, "xx" + STX + "AB" + ETX + "y", {STX + "AB" + ETX}},
            MessageCase{"AppendTwo", 2, 3, 2, STX + "A" + ETX + "12Z", {STX + "A" + ETX + "12"}},
            MessageCase{"StartRestarts", 2, 3, 0, STX + "AB" + STX + "CD" + ETX, {STX + "CD" + ETX}},
            MessageCase{"EndWithoutStart", 2, 3, 0, "A" + ETX + "B", {}},
            MessageCase{"EndAfterDeliveryIgnored", 2, 3, 0, STX + "A" + ETX + "B" + ETX, {STX + "A" + ETX}},
            MessageCase{"AppendedStartStartsNothing", 2, 3, 1, STX + "A" + ETX + STX + "B" + ETX,
                        {STX + "A" + ETX + STX}},
            MessageCase{"AppendedEndIsTaken", 2, 3, 1, STX + "A" + ETX + ETX, {STX + "A" + ETX + ETX}},
            MessageCase{"StartEqualsEnd", '#', '#', 0, "#A#B#", {}},
            MessageCase{"LongMessageCutAt255", 2, 3, 0, STX + kLong + ETX, {STX + kLong.substr(0, 254)}},
            MessageCase{"TwoMessagesInOrder", 2, 3, 0, STX + "1" + ETX + "-" + STX + "2" + ETX,
                        {STX + "1" + ETX, STX + "2" + ETX}},
            MessageCase{"UnitReply", '>', '\r', 1, "junk>0000/SWR=3.1\r\nrest", {">0000/SWR=3.1\r\n"}},
            MessageCase{"ZeroAndHighBytes", 2, 3, 0, STX + std::string("\0\xff", 2) + ETX,
                        {STX + std::string("\0\xff", 2) + ETX}}),
        ::testing::Bool()),
    [](const auto& info) {
      // Combine yields every row twice, so the suffix keeps the two test names apart.
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_PerByte" : "_AtOnce");
    });

// The half-built message lives in the component and not in the driver's queue, so the flush that
// comes with a re-open does not discard it.
TEST_F(DataPath, MessageCutOffByACloseContinuesAfterTheNextOpen) {
  serial->SetRxEventMode(rxMessage);
  std::vector<std::string> got;
  serial->OnMessage = [&](TSerial&, ShortText m) { got.push_back(m.str()); };
  OpenPort();
  driver.InjectRx(STX + "AB");
  // This delivery moves STX, A and B out of the driver's queue. Without it the re-open would empty
  // them away and the later "C" would belong to no message.
  driver.DeliverPending();
  serial->SetOpen(true);  // re-open
  driver.InjectRx("C" + ETX);
  driver.DeliverPending();
  EXPECT_THAT(got, ElementsAre(STX + "ABC" + ETX));
  // State 3 is what remains after a delivery, against 0 after construction. The finished text also
  // stays readable once the handler has returned.
  EXPECT_EQ(serial->MessageState(), 3);
  EXPECT_EQ(serial->MessageText().str(), STX + "ABC" + ETX);
}

// Message mode does not fall back to OnRxData when OnMessage is empty: neither event is raised and
// the three bytes stay in the driver.
TEST_F(DataPath, MessageModeWithoutHandlerReadsAndRaisesNothing) {
  serial->SetRxEventMode(rxMessage);
  int rx_data = 0;
  serial->OnRxData = [&](TSerial&) { ++rx_data; };
  OpenPort();
  driver.InjectRx(STX + "A" + ETX);
  driver.DeliverPending();
  EXPECT_EQ(rx_data, 0);
  EXPECT_EQ(driver.CountCalls("ReadComm"), 0);
  EXPECT_EQ(driver.rx_queue.size(), 3u);
}

TEST_F(DataPath, LineErrorEndsTheMessageReadLoopAndLosesThatByte) {
  serial->SetRxEventMode(rxMessage);
  std::vector<std::string> got;
  serial->OnMessage = [&](TSerial&, ShortText m) { got.push_back(m.str()); };
  OpenPort();
  // Makes just the next ReadComm fail. Message mode reads a byte at a time, so the failure costs
  // one byte, here the STX.
  driver.read_errors = 1;
  driver.InjectRx(STX + "AB" + ETX);
  driver.DeliverPending();
  EXPECT_EQ(driver.CountCalls("ReadComm"), 1);
  EXPECT_EQ(driver.rx_queue.size(), 3u);  // the STX was lost, the rest waits
  // The new arrival brings the notification that resumes reading. The waiting A, B and ETX come
  // first, but they have no start character and are dropped, so "C" is the first message
  // delivered.
  driver.InjectRx(STX + "C" + ETX);
  driver.DeliverPending();
  EXPECT_THAT(got, ElementsAre(STX + "C" + ETX));
}

TEST_F(DataPath, HandlerThatClosesThePortEndsTheReadLoop) {
  serial->SetRxEventMode(rxMessage);
  std::vector<std::string> got;
  serial->OnMessage = [&](TSerial& s, ShortText m) {
    got.push_back(m.str());
    // Closing inside the handler empties the receive queue and ends the port's use, so the read
    // loop has to look at the open state again after the handler returns. The second message is
    // already in the queue and must not be delivered.
    s.SetOpen(false);
  };
  OpenPort();
  driver.InjectRx(STX + "1" + ETX + STX + "2" + ETX);
  driver.DeliverPending();
  EXPECT_THAT(got, ElementsAre(STX + "1" + ETX));
  EXPECT_FALSE(driver.is_open);
}

// --- notifications ------------------------------------------------------------

TEST_F(DataPath, NormalModeRaisesOnRxDataOncePerNotificationAndReadsNothing) {
  int raised = 0;
  serial->OnRxData = [&](TSerial&) { ++raised; };
  OpenPort();
  driver.InjectRx("abc");
  driver.InjectRx("def");  // a second notification; the first one's event read clears the bit
  driver.DeliverPending();
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(driver.CountCalls("ReadComm"), 0);
  EXPECT_EQ(driver.rx_queue.size(), 6u);
  // What the handler left unread is reported only with the next arrival.
  driver.DeliverPending();
  EXPECT_EQ(raised, 1);
  driver.InjectRx("g");
  driver.DeliverPending();
  EXPECT_EQ(raised, 2);
}

TEST_F(DataPath, ReceptionIsRaisedBeforeTransmitEmptyInOneNotification) {
  std::vector<std::string> order;
  serial->OnRxData = [&](TSerial&) { order.push_back("rx"); };
  serial->OnTxEmpty = [&](TSerial&) { order.push_back("tx"); };
  OpenPort();
  // The transmit event is produced first, so the expected order "rx", "tx" comes from the
  // component's own order and not from the order of arrival.
  driver.DrainTx();
  driver.InjectRx("a");
  driver.DeliverPending();
  EXPECT_THAT(order, ElementsAre("rx", "tx"));
}

TEST_F(DataPath, ForeignOrNonEventNotificationsAreIgnored) {
  int raised = 0;
  serial->OnRxData = [&](TSerial&) { ++raised; };
  OpenPort();
  driver.InjectRx("a");
  // A wrong port id and a code other than CN_EVENT must both be turned away before the event mask
  // is read. Reading the mask clears it, so a late check would lose the arrival that the last call
  // still has to report.
  serial->WndProc(static_cast<std::int16_t>(serial->PortHandle() + 1), CN_EVENT);
  serial->WndProc(serial->PortHandle(), CN_RECEIVE);
  serial->WndProc(serial->PortHandle(), 0x00010000u | CN_RECEIVE);
  EXPECT_EQ(driver.CountCalls("GetCommEventMask"), 0);
  EXPECT_EQ(raised, 0);
  serial->WndProc(serial->PortHandle(), 0x00010000u | CN_EVENT);  // the high word is not looked at
  EXPECT_EQ(raised, 1);
}

TEST_F(DataPath, NotificationOfAnEarlierOpeningIsIgnored) {
  int raised = 0;
  serial->OnRxData = [&](TSerial&) { ++raised; };
  OpenPort();
  const auto old_id = serial->PortHandle();
  serial->SetOpen(true);
  // The test depends on the driver giving a new handle at each opening. With equal handles the old
  // notification could not be told from a current one.
  ASSERT_NE(serial->PortHandle(), old_id);
  driver.ClearCalls();
  serial->WndProc(old_id, CN_EVENT);
  EXPECT_THAT(driver.calls, IsEmpty());
  EXPECT_EQ(raised, 0);
}

TEST_F(DataPath, HandlerMayReplaceItselfWhileRunning) {
  int first = 0;
  int second = 0;
  serial->OnRxData = [&](TSerial& s) {
    // Destroys the callable that is running; the component must have called a copy.
    s.OnRxData = [&second](TSerial&) { ++second; };
    // Runs after the assignment above, through a capture of the callable that was just replaced.
    // That access is valid only because the component runs its own copy.
    ++first;
  };
  OpenPort();
  driver.InjectRx("a");
  driver.DeliverPending();
  driver.InjectRx("b");
  driver.DeliverPending();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

// --- reading ------------------------------------------------------------------

struct ReadCase {
  const char* name;
  std::string waiting;
  // Limit on the text stored, not on the bytes taken. In ShortVariable a limit of 10 keeps ten
  // letters, but the result is 20 and the other ten are gone.
  std::size_t max_len;
  int read_errors;
  std::string expect_text;
  // Bytes used up by the call, counting a zero byte that ended the text: "AB" and its zero give 3.
  // It is 0 when nothing waits and -1 on a line error.
  int expect_result;
  // Bytes left in the driver's queue after the first read. Those the component keeps behind a zero
  // byte have already left that queue and are not counted.
  std::size_t left_waiting;
  // The texts of the reads that follow, until one finds nothing (bytes kept behind a zero byte).
  std::vector<std::string> then;
};

class ReadStringCase : public SerialFixture, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadStringCase, TextResultAndWhatIsLeft) {
  const ReadCase& c = GetParam();
  OpenPort();
  driver.InjectRx(c.waiting);
  driver.read_errors = c.read_errors;
  // The old text shows whether the variable was written: it must survive a result of 0 or -1.
  std::string s = "old";
  EXPECT_EQ(serial->ReadString(s, c.max_len), c.expect_result);
  EXPECT_EQ(s, c.expect_text);
  EXPECT_EQ(driver.rx_queue.size(), c.left_waiting);
  ASSERT_EQ(driver.CountCalls("ReadComm"), 1);
  // The request is for 255 bytes even where max_len is smaller, so the limit is applied after the
  // driver has been read.
  EXPECT_EQ(driver.calls.front().args[1], 255);

  std::vector<std::string> then;
  // The assignment resets the text before each read. The loop goes by the result and not by the
  // text, because two zero bytes in a row give an empty text with result 1, which is not the end.
  for (std::string next; serial->ReadString(next = "", c.max_len) > 0;) then.push_back(next);
  EXPECT_EQ(then, c.then);
}

// SeveralZeroBytes shows the splitting: five bytes give "" with 1, "A" with 2, "" with 1 and "B"
// with 1. AtMost255PerRead leaves 300 - 255 = 45 bytes for the next read.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadStringCase,
    ::testing::Values(
        ReadCase{"ZeroByteEndsTextAndKeepsTheRest", std::string("AB\0CD", 5), 255, 0, "AB", 3, 0, {"CD"}},
        ReadCase{"RequestBehindAZeroByteIsKept", std::string("ERASE COMPLETE\r\0SEND BLOCK\r", 27), 255, 0,
                 "ERASE COMPLETE\r", 16, 0, {"SEND BLOCK\r"}},
        ReadCase{"SeveralZeroBytes", std::string("\0A\0\0B", 5), 255, 0, "", 1, 0, {"A", "", "B"}},
        ReadCase{"NothingWaiting", "", 255, 0, "old", 0, 0, {}},
        ReadCase{"ShortVariable", std::string(10, 'a') + std::string(10, 'b'), 10, 0, std::string(10, 'a'), 20, 0,
                 {}},
        ReadCase{"AtMost255PerRead", std::string(300, 'z'), 255, 0, std::string(255, 'z'), 255, 45,
                 {std::string(45, 'z')}},
        ReadCase{"LineErrorLeavesTextUntouched", "abc", 255, 1, "old", -1, 0, {}},
        ReadCase{"HighBytesKept", "\x80\xff", 255, 0, "\x80\xff", 2, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataPath, BytesKeptBehindAZeroByteComeBeforeNewOnesAndGoWithAFlushOrAClose) {
  OpenPort();
  driver.InjectRx(std::string("A\0BC", 4));
  std::string s;
  ASSERT_EQ(serial->ReadString(s), 2);
  // B and C are held by the component, yet they still count as waiting.
  EXPECT_EQ(serial->RxWaiting(), 2);
  driver.InjectRx("D");
  char c = 0;
  ASSERT_EQ(serial->ReadChar(c), 1);
  EXPECT_EQ(c, 'B');
  // The kept "C" is returned alone although D is waiting in the driver. Kept and new bytes are not
  // joined in one read.
  EXPECT_EQ(serial->ReadString(s), 1);
  EXPECT_EQ(s, "C");
  EXPECT_EQ(serial->ReadString(s), 1);
  EXPECT_EQ(s, "D");

  driver.InjectRx(std::string("E\0F", 3));
  ASSERT_EQ(serial->ReadString(s), 2);
  serial->FlushRxQueue();
  EXPECT_EQ(serial->ReadString(s = "old"), 0);
  EXPECT_EQ(s, "old");

  driver.InjectRx(std::string("G\0H", 3));
  ASSERT_EQ(serial->ReadString(s), 2);
  serial->SetOpen(true);  // a re-open empties the queues
  EXPECT_EQ(serial->ReadString(s = "old"), 0);
  EXPECT_EQ(s, "old");
}

TEST_F(DataPath, ReadCharTakesOneByteAndLeavesTheCharacterWhenNothingCame) {
  OpenPort();
  // 0xFF and 0x00 are ordinary data here. The result is a count and the byte comes back
  // separately, so 0xFF cannot be mistaken for the error result -1.
  driver.InjectRx(std::vector<std::uint8_t>{0xFF, 0x00});
  char c = 'k';
  EXPECT_EQ(serial->ReadChar(c), 1);
  EXPECT_EQ(c, '\xff');
  EXPECT_EQ(serial->ReadChar(c), 1);
  EXPECT_EQ(c, '\0');
  c = 'k';
  EXPECT_EQ(serial->ReadChar(c), 0);
  EXPECT_EQ(c, 'k');
  driver.InjectRx("x");
  driver.read_errors = 1;
  EXPECT_EQ(serial->ReadChar(c), -1);
  EXPECT_EQ(c, 'k');
}

// --- writing ------------------------------------------------------------------

TEST_F(DataPath, SendStringSendsEveryByteIncludingZeroBytesThenReadsStatus) {
  OpenPort();
  serial->SendString(std::string("U\0V", 3));
  EXPECT_THAT(driver.written, ElementsAre('U', 0, 'V'));
  // The status read follows the write, and the length of 3 passed to the driver shows that the
  // zero byte does not end the string.
  EXPECT_THAT(Ops(), ElementsAre("WriteComm", "GetCommError"));
  EXPECT_THAT(driver.calls[0].args, ElementsAre(serial->PortHandle(), 3));
}

// The excess is dropped, not sent in a second write: of 300 bytes the last 45 never reach the
// driver.
TEST_F(DataPath, SendStringSendsAtMost255Bytes) {
  OpenPort();
  serial->SendString(std::string(300, 'q'));
  EXPECT_EQ(driver.written.size(), 255u);
}

// Unlike SendString, a single byte is not followed by GetCommError, so three bytes cost exactly
// three driver calls.
TEST_F(DataPath, SendByteWritesOneByteWithoutAStatusRead) {
  OpenPort();
  for (const std::uint8_t b : {0x00, 0xFF, 0x55}) serial->SendByte(b);
  EXPECT_THAT(driver.written, ElementsAre(0x00, 0xFF, 0x55));
  EXPECT_THAT(Ops(), ElementsAre("WriteComm", "WriteComm", "WriteComm"));
}

}  // namespace
}  // namespace tvu::testing
