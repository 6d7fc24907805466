// The factory path: the C161's bootstrap loader, the two loaders and the boot block records,
// then the boot block that was just loaded.
#include "tests/sim/unit_harness.h"

namespace tvu::sim::testing {
namespace {

// Takes a unit with jumpers fitted along its factory path: a zero byte, two loaders of 32 and 172
// bytes, then boot block records, all at 19200 baud. Each step waits for its one-byte answer
// before the next is sent, except the end record, which gets none and starts the boot block. From
// there the program has to go on at 38400. ReachBootLines covers the steps before the records, and
// AnswerOf works out the answer to each record. The loaders are made-up bytes that depend only on
// size and seed, so the same call gives the same code again.
Bytes Loader(std::size_t size, std::uint8_t seed) {
  Bytes code(size);
  for (std::size_t i = 0; i < size; ++i) code[i] = static_cast<std::uint8_t>(seed + i * 7);
  return code;
}

// Sets address bits 16 to 23 for the data records that follow, until the next such record: 0x08
// puts them at 0x80000.
Bytes UpperRecord(std::uint8_t upper) { return {0x04, upper}; }

// Layout: type 00, length, address with the high byte first, then the data. The length is a single
// byte, so a record can hold at most 255 data bytes.
Bytes DataRecord(std::uint16_t address, const Bytes& data) {
  Bytes r;
  r.reserve(4 + data.size());  // reserved first: GCC 12 at -O2 warns falsely about growing a 4-byte vector
  for (const std::uint8_t b : {std::uint8_t{0x00}, static_cast<std::uint8_t>(data.size()),
                               static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address & 0xFF)}) {
    r.push_back(b);
  }
  r.insert(r.end(), data.begin(), data.end());
  return r;
}

const Bytes kEndRecord{0x01};

// The answer is the byte that brings the record's sum to a multiple of 256: 04 08 sums to 12 and
// gives 0xF4. The outer modulo is for a sum that is already a multiple, where 256 has to become 0.
std::string AnswerOf(const Bytes& record) {
  unsigned sum = 0;
  for (std::uint8_t b : record) sum += b;
  return std::string(1, static_cast<char>((256 - sum % 256) % 256));
}

UnitOptions Jumpers() {
  UnitOptions o;
  o.jumpers_fitted = true;
  return o;
}

// Zero byte, Loader 1 and Loader 2 at 19200 baud.
void ReachBootLines(UnitHarness& h, char ident = '\xD5') {
  // The speed comes first, as a zero byte at another speed is not heard. A failed ASSERT in here
  // leaves only this helper, and the calling test runs on.
  h.baud = 19200;
  ASSERT_EQ(h.Exchange(Bytes{0x00}, 100), std::string(1, ident));
  ASSERT_EQ(h.Exchange(Loader(32, 1), 100), "\x22");
  ASSERT_EQ(h.Exchange(Loader(172, 2), 200), "U");
  ASSERT_EQ(h.unit.phase(), Phase::BootLines);
}

// The shape of the maker's boot block: a 12-byte record at 0, then bytes from 0x80000 on.
std::vector<Bytes> BootRecords() {
  std::vector<Bytes> records{UpperRecord(0x00), DataRecord(0x0000, Filled(0xA0, 12)),
                             UpperRecord(0x08)};
  // Four records of 16 bytes, from 0x80000 to 0x8003F, which makes seven records with the three
  // above.
  for (std::uint16_t a = 0; a < 0x40; a += 16) {
    records.push_back(DataRecord(a, Loader(16, static_cast<std::uint8_t>(a))));
  }
  return records;
}

TEST(BootstrapLoader, WholeFactoryPathLoadsTheBootBlockWhichThenTakesTheUpload) {
  UnitHarness h(Jumpers());
  EXPECT_EQ(h.unit.phase(), Phase::BootstrapLoader);
  EXPECT_EQ(h.unit.unit_baud(), 19200u);
  ReachBootLines(h);
  // A second model of the memory, built from the records alone. Comparing whole maps also catches
  // bytes stored at addresses that no record named.
  std::map<std::uint32_t, std::uint8_t> expected;
  std::uint32_t upper = 0;
  for (const Bytes& r : BootRecords()) {
    EXPECT_EQ(h.Exchange(r, 100), AnswerOf(r));
    if (r[0] == 0x04) upper = std::uint32_t{r[1]} << 16;
    // The type test is part of the loop condition, so other records store nothing. Data starts at
    // index 4: with upper 0x80000 and address 0x0010, r[5] belongs at 0x80011.
    for (std::size_t i = 4; r[0] == 0x00 && i < r.size(); ++i) {
      expected[upper + ((std::uint32_t{r[2]} << 8) | r[3]) + static_cast<std::uint32_t>(i - 4)] = r[i];
    }
  }
  EXPECT_EQ(h.Exchange(kEndRecord, 100), "") << "the end record is not answered";
  EXPECT_EQ(h.unit.BootBlockImage(), expected);
  EXPECT_EQ(h.unit.BootBlockImage().count(0x80000), 1u);
  // The end record is not counted among the seven.
  EXPECT_EQ(h.unit.stats().boot_lines_accepted, 7);
  EXPECT_EQ(h.unit.phase(), Phase::BootBlock);

  // The program changes to 38400 and goes on with the main upload.
  h.baud = 38400;
  h.ReachBlocks();
  ASSERT_EQ(h.Exchange(MakeBlock(0x80, Filled(0x00))), "SEND BLOCK\r");
  h.ReachApplication();
  // The Boot part of the reply must come from the bytes just loaded, cut to 16 bits like the main
  // sum.
  unsigned boot_sum = 0;
  for (const auto& [address, b] : expected) boot_sum += b;
  EXPECT_EQ(h.Exchange("<0000/FCS?\r"),
            ">0000/FCS=Boot:" + HexText4(static_cast<std::uint16_t>(boot_sum)) + " Main:8080\r\n");
}

TEST(BootstrapLoader, KnownAnswersOfExtendedAddressAndDataRecords) {
  UnitHarness h(Jumpers());
  ReachBootLines(h);
  // The answers are written out here rather than taken from AnswerOf, so a mistake in that helper
  // cannot hide one in the unit.
  EXPECT_EQ(h.Exchange(UpperRecord(0x00), 100), "\xFC");
  EXPECT_EQ(h.Exchange(UpperRecord(0x08), 100), "\xF4");
  // 00 02 12 34 AA BB: sum 0x1AD, answer 0x53.
  EXPECT_EQ(h.Exchange(Bytes{0x00, 0x02, 0x12, 0x34, 0xAA, 0xBB}, 100), "\x53");
}

TEST(BootstrapLoader, IdentificationByteFollowsTheOption) {
  UnitOptions o = Jumpers();
  o.ident_byte = 0xB5;
  UnitHarness h(o);
  ReachBootLines(h, '\xB5');
}

TEST(BootstrapLoader, OnlyAZeroByteWakesTheChip) {
  UnitHarness h(Jumpers());
  h.baud = 19200;
  EXPECT_EQ(h.Exchange("U\x01", 100), "");
  // The zero byte still works after the two ignored bytes, so they did not disturb the chip.
  EXPECT_EQ(h.Exchange(Bytes{0x00}, 100), "\xD5");
}

TEST(BootstrapLoader, ZeroByteAtAnotherSpeedIsNotHeard) {
  UnitHarness h(Jumpers());
  for (std::uint32_t baud : {9600u, 38400u}) {
    h.baud = baud;
    h.Send(Bytes{0x00});
    // Back to the working speed before listening, so that an answer would be heard if one came.
    h.baud = 19200;
    EXPECT_EQ(h.Wait(100), "") << baud;
  }
  EXPECT_EQ(h.unit.phase(), Phase::BootstrapLoader);
}

TEST(BootstrapLoader, LoaderThatIsNotTheExpectedCodeHangsTheChip) {
  UnitOptions o = Jumpers();
  // With the expected code set, the loaders are compared with it; the other tests leave it unset
  // and may send any bytes of the right length.
  o.loader1 = Loader(32, 1);
  o.loader2 = Loader(172, 2);
  {
    UnitHarness h(o);
    ReachBootLines(h);  // the expected code runs
  }
  UnitHarness h(o);
  h.baud = 19200;
  ASSERT_EQ(h.Exchange(Bytes{0x00}, 100), "\xD5");
  EXPECT_EQ(h.Exchange(Loader(32, 9), 100), "");
  EXPECT_EQ(h.unit.phase(), Phase::Hung);
  // A correct second loader does not help either: the chip is hung, not waiting for a better first
  // one.
  EXPECT_EQ(h.Exchange(Loader(172, 2), 200), "");
}

TEST(BootstrapLoader, PowerCycleWithoutJumpersStartsTheBootBlock) {
  UnitHarness h(Jumpers());
  h.unit.SetJumpersFitted(false);
  // The jumpers count only at power-up, so taking them off changes nothing until the power cycle.
  EXPECT_EQ(h.unit.phase(), Phase::BootstrapLoader);
  h.unit.PowerCycle();
  EXPECT_EQ(h.unit.phase(), Phase::BootBlock);
}

struct LoaderFault {
  const char* name;
  UnitOptions options;
  std::string zero_answer;     // answer to the zero byte
  std::string loader1_answer;  // answer to Loader 1 (checked when the zero byte was answered)
  std::string loader2_answer;
};

// Takes a plain function pointer, so the lambdas passed in must not capture anything.
UnitOptions With(void (*set)(UnitOptions&)) {
  UnitOptions o = Jumpers();
  set(o);
  return o;
}

class LoaderFaults : public ::testing::TestWithParam<LoaderFault> {};

TEST_P(LoaderFaults, TheFaultShowsAtItsStep) {
  const LoaderFault& c = GetParam();
  UnitHarness h(c.options);
  h.baud = 19200;
  EXPECT_EQ(h.Exchange(Bytes{0x00}, 100), c.zero_answer);
  if (c.zero_answer.empty()) return;
  // A wrong answer does not stop the chip, so the later steps are still sent and must answer as
  // the case says; the fault stays in its one byte.
  EXPECT_EQ(h.Exchange(Loader(32, 1), 100), c.loader1_answer);
  EXPECT_EQ(h.Exchange(Loader(172, 2), 200), c.loader2_answer);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderFaults,
    ::testing::Values(
        LoaderFault{"None", Jumpers(), "\xD5", "\x22", "U"},
        LoaderFault{"SilentChip", With([](UnitOptions& o) { o.silent_chip = true; }), "", "", ""},
        LoaderFault{"WrongIdent", With([](UnitOptions& o) { o.wrong_ident = true; }), "\xA5", "\x22", "U"},
        LoaderFault{"WrongLoader1Answer", With([](UnitOptions& o) { o.wrong_loader_answer = 1; }),
                    "\xD5", "\x23", "U"},
        LoaderFault{"WrongLoader2Answer", With([](UnitOptions& o) { o.wrong_loader_answer = 2; }),
                    "\xD5", "\x22", "V"}),
    [](const ::testing::TestParamInfo<LoaderFault>& info) { return info.param.name; });

TEST(BootLineFaults, LineAnsweredWronglyFourTimesIsTakenTheFifthTime) {
  UnitOptions o = Jumpers();
  // Lines are counted from 1, so this is records[1], the first one that carries data.
  o.bad_line_answer_line = 2;
  o.bad_line_answer_times = 4;
  UnitHarness h(o);
  ReachBootLines(h);
  const std::vector<Bytes> records = BootRecords();
  ASSERT_EQ(h.Exchange(records[0], 100), AnswerOf(records[0]));
  for (int i = 0; i < 4; ++i) {
    const std::string answer = h.Exchange(records[1], 100);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_NE(answer, AnswerOf(records[1])) << i;
    EXPECT_NE(answer[0], '\0') << "a zero answer never reaches the program's text";
    // records[0] only sets the upper address and stores nothing, so the image must stay empty
    // until the fifth try adds the 12 bytes.
    EXPECT_TRUE(h.unit.BootBlockImage().empty()) << "a line answered wrongly is not stored";
  }
  EXPECT_EQ(h.Exchange(records[1], 100), AnswerOf(records[1]));
  EXPECT_EQ(h.unit.BootBlockImage().size(), 12u);
  EXPECT_EQ(h.Exchange(records[2], 100), AnswerOf(records[2]));
  EXPECT_EQ(h.unit.stats().bad_line_answers, 4);
}

TEST(BootLineFaults, LineNeverAnsweredHangsTheLoader) {
  UnitOptions o = Jumpers();
  o.never_answer_line = 3;
  UnitHarness h(o);
  ReachBootLines(h);
  const std::vector<Bytes> records = BootRecords();
  EXPECT_EQ(h.Exchange(records[0], 100), AnswerOf(records[0]));
  EXPECT_EQ(h.Exchange(records[1], 100), AnswerOf(records[1]));
  EXPECT_EQ(h.Exchange(records[2], 5000), "");
  // The same record again also gets nothing, so resending cannot bring the loader back.
  EXPECT_EQ(h.Exchange(records[2], 5000), "");
  EXPECT_EQ(h.unit.phase(), Phase::Hung);
}

TEST(BootLineFaults, UnknownRecordTypeHangsTheLoader) {
  UnitHarness h(Jumpers());
  ReachBootLines(h);
  EXPECT_EQ(h.Exchange(Bytes{0x02, 0x00, 0x00}, 100), "");
  EXPECT_EQ(h.unit.phase(), Phase::Hung);
}

TEST(BootLineFaults, BootBlockStartedByTheLoaderDoesNotAnswerAtTheLoadersSpeed) {
  UnitHarness h(Jumpers());
  ReachBootLines(h);
  ASSERT_EQ(h.Exchange(kEndRecord, 100), "");
  EXPECT_EQ(h.Exchange("UUUU", 500), "") << "still at 19200: the boot block cannot lock on";
  h.baud = 38400;
  // The U bytes sent at the old speed did no harm: the first one at 38400 is answered.
  EXPECT_EQ(h.Exchange("U"), "READY\r");
}

}  // namespace
}  // namespace tvu::sim::testing
