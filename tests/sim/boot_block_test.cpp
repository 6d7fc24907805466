// The boot block as the program meets it: handshake, erase, blocks, closing words, faults.
#include <algorithm>

#include "tests/sim/unit_harness.h"

namespace tvu::sim::testing {
namespace {

// Plays the program's side of the boot block dialogue and checks the answers, the flash and the
// counters in stats(). The dialogue has a fixed order: U, READY, GO, the erase lines, SEND BLOCK,
// then 135-byte blocks until UPLOAD DONE; ReachBlocks takes a test to the first SEND BLOCK.
// Exchange and Wait return what arrived within their time, so an empty string means silence for
// that long. Faults are set in UnitOptions before the harness is built. Many tests switch pacing
// off, while the one that measures byte times on the line keeps it.
UnitOptions NoPacing() {
  UnitOptions o;
  o.pacing = false;
  return o;
}

class Handshake : public ::testing::TestWithParam<std::uint32_t> {};

// The speed reads 0 until the first U locks it. The three later ones are counted, giving 4, but
// must not be kept as the start of a command: "UUUGO" would be an unknown line, and GO would fail.
TEST_P(Handshake, FirstUAtAnUploadSpeedIsAnsweredReadyAndLaterOnesAreIgnored) {
  UnitHarness h;
  h.baud = GetParam();
  EXPECT_EQ(h.unit.unit_baud(), 0u);
  EXPECT_EQ(h.Exchange("U"), "READY\r");
  EXPECT_EQ(h.unit.unit_baud(), GetParam());
  EXPECT_EQ(h.Exchange("UUU"), "");
  EXPECT_EQ(h.unit.stats().u_received, 4);
  EXPECT_EQ(h.Exchange("GO\r", 1000), "ERASING...\rERASE COMPLETE\rSEND BLOCK\r");
}

INSTANTIATE_TEST_SUITE_P(UploadSpeeds, Handshake, ::testing::Values(38400u, 57600u));

// Each speed gets a fresh unit, so a lock from one round cannot hide a failure in the next. A
// speed still at 0 shows that the unit did not lock on silently.
TEST(BootBlock, UAtASpeedItCannotLockOnToGetsNoAnswer) {
  for (std::uint32_t baud : {9600u, 19200u, 115200u}) {
    UnitHarness h;
    h.baud = baud;
    EXPECT_EQ(h.Exchange("UUUU"), "") << baud;
    EXPECT_EQ(h.unit.unit_baud(), 0u) << baud;
  }
}

TEST(BootBlock, OtherBytesBeforeTheHandshakeAreIgnored) {
  UnitHarness h;
  EXPECT_EQ(h.Exchange("GO\rxyz"), "");
  EXPECT_EQ(h.Exchange("U"), "READY\r");
}

// GO has to match as a whole line, not as a prefix. The erase count matters most here: a mistyped
// command must not cost the flash its contents.
TEST(BootBlock, AnUnknownCommandBeforeGoIsAnInvalidStart) {
  UnitHarness h;
  ASSERT_EQ(h.Exchange("U"), "READY\r");
  EXPECT_EQ(h.Exchange("GOO\r"), "INVALID START\r");
  EXPECT_EQ(h.unit.stats().erases, 0);
}

TEST(Erase, CompletesAfterTheEraseTimeAndAsksForTheFirstBlock) {
  UnitOptions o;
  o.erase_ms = 300;
  UnitHarness h(o);
  ASSERT_EQ(h.Exchange("U"), "READY\r");
  EXPECT_EQ(h.Exchange("GO\r", 290), "ERASING...\r");
  // The window reaches 310 ms, which leaves room for the line time after the erase ends at 300:
  // the 26 bytes of both lines take about 6.8 ms at 38400 baud.
  EXPECT_EQ(h.Wait(20), "ERASE COMPLETE\rSEND BLOCK\r");
}

class EraseErrors : public ::testing::TestWithParam<int> {};

// With n errors the erase lasts n + 1 erase times and gives 3 + 2n lines: for n = 3, nine lines
// over four erase times. With n = 0 both loops are skipped and only the three fixed lines remain.
TEST_P(EraseErrors, EachErrorLineIsFollowedByItsBlockLineAndCompleteComesLast) {
  UnitOptions o;
  o.erase_errors = GetParam();
  UnitHarness h(o);
  ASSERT_EQ(h.Exchange("U"), "READY\r");
  // A failed sector is reported when its erase has run its time: one erase time per line pair,
  // never a burst the program has to take all at once.
  std::string all = h.Exchange("GO\r", o.erase_ms - 10);
  EXPECT_EQ(all, "ERASING...\r");
  for (int k = 1; k <= GetParam(); ++k) {
    // The first wait stopped 10 ms short of the erase time, so each window of one erase time holds
    // just one due moment. Two CRs in it mean one pair, neither late nor bunched with the next.
    const std::string pair = h.Wait(o.erase_ms);
    EXPECT_EQ(std::count(pair.begin(), pair.end(), '\r'), 2) << "erase error " << k << ": " << pair;
    all += pair;
  }
  all += h.Wait(o.erase_ms);

  std::vector<std::string> lines;
  std::size_t start = 0;
  // Start moves past each CR as the text is cut, so it equals the size at the end only when no
  // unfinished line is left over.
  for (std::size_t cr; (cr = all.find('\r', start)) != std::string::npos; start = cr + 1) {
    lines.push_back(all.substr(start, cr - start));
  }
  EXPECT_EQ(start, all.size()) << "every line ends in CR";
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(3 + 2 * GetParam()));
  EXPECT_EQ(lines.front(), "ERASING...");
  for (int k = 0; k < GetParam(); ++k) {
    const std::string& error = lines[static_cast<std::size_t>(1 + 2 * k)];
    const std::string& block = lines[static_cast<std::size_t>(2 + 2 * k)];
    EXPECT_EQ(error.rfind("ERASE ERROR: ", 0), 0u) << error;
    EXPECT_GT(error.size(), 13u);
    // The word COMPLETE is kept for the line that ends the erase; a reader searching for it would
    // otherwise stop too early.
    EXPECT_EQ(error.find("COMPLETE"), std::string::npos);
    EXPECT_EQ(block.rfind("BLOCK BASE INDEX: ", 0), 0u) << block;
    EXPECT_GT(block.size(), 18u);
  }
  EXPECT_EQ(lines[lines.size() - 2], "ERASE COMPLETE");
  EXPECT_EQ(lines.back(), "SEND BLOCK");
}

INSTANTIATE_TEST_SUITE_P(Counts, EraseErrors, ::testing::Values(0, 1, 3, 6));

TEST(Erase, SetsTheWholeFlashToFFAgain) {
  UnitHarness h(NoPacing());
  h.ReachBlocks();
  ASSERT_EQ(h.Exchange(MakeBlock(0x3FFF80, Filled(0x00))), "SEND BLOCK\r");
  // Makes sure that the last byte of the flash really was programmed; without this the check after
  // the second erase could pass on flash that was never changed.
  ASSERT_EQ(h.unit.Flash()[0x3FFFFF], 0x00);
  h.unit.PowerCycle();
  h.ReachBlocks();
  EXPECT_TRUE(std::all_of(h.unit.Flash().begin(), h.unit.Flash().end(),
                          [](std::uint8_t b) { return b == 0xFF; }));
}

// One block as sent, the answer it must get, and whether its 128 data bytes may appear in flash.
struct BlockCase {
  const char* name;
  Bytes block;
  const char* answer;
  bool written;
};

// A block is six ASCII hex digits of address, 128 data bytes and one checksum byte, the sum of the
// first 134 modulo 256. The sum is worked out again after the address is replaced, so the address
// alone decides the answer. For "000081" the digits give 297 and the data 2176, together 2473, so
// the checksum is 0xA9.
Bytes WithAddress(const char* address) {
  Bytes block = MakeBlock(0x80, Filled(0x11));
  std::copy(address, address + 6, block.begin());
  unsigned sum = 0;
  for (std::size_t i = 0; i < 134; ++i) sum += block[i];
  block[134] = static_cast<std::uint8_t>(sum % 256);
  return block;
}

Bytes WithBadChecksum() {
  Bytes block = MakeBlock(0x80, Filled(0x11));
  // Adding one gives a different byte in each case, as 0xFF wraps to 0x00.
  block[134] = static_cast<std::uint8_t>(block[134] + 1);
  return block;
}

class Blocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(Blocks, AGoodBlockIsWrittenAndABadOneAskedForAgain) {
  const BlockCase& c = GetParam();
  UnitHarness h(NoPacing());
  h.ReachBlocks();
  EXPECT_EQ(h.Exchange(c.block), c.answer);
  const auto& flash = h.unit.Flash();
  // Counts over the whole flash, which is otherwise 0xFF, so one check serves every address and
  // also finds data that a refused block left in the wrong place.
  const std::size_t written = static_cast<std::size_t>(std::count(flash.begin(), flash.end(), 0x11));
  EXPECT_EQ(written, c.written ? 128u : 0u);
  EXPECT_EQ(h.unit.stats().blocks_accepted, c.written ? 1 : 0);
}

// The address cases sit on the limits: 3FFF80 is the last record that fits in 4 MiB and 400000 the
// first beyond it, while 000081 is no multiple of 128. 00a000 would be aligned and in range, so
// only its lower-case digit can be the reason for the refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, Blocks,
    ::testing::Values(BlockCase{"Good", MakeBlock(0x80, Filled(0x11)), "SEND BLOCK\r", true},
                      BlockCase{"FirstRecord", WithAddress("000000"), "SEND BLOCK\r", true},
                      BlockCase{"LastRecord", WithAddress("3FFF80"), "SEND BLOCK\r", true},
                      BlockCase{"BadChecksum", WithBadChecksum(), "RESEND BLOCK\r", false},
                      BlockCase{"NotAligned", WithAddress("000081"), "RESEND BLOCK\r", false},
                      BlockCase{"BeyondFlash", WithAddress("400000"), "RESEND BLOCK\r", false},
                      BlockCase{"LowerCaseDigit", WithAddress("00a000"), "RESEND BLOCK\r", false},
                      BlockCase{"NotHex", WithAddress("00G000"), "RESEND BLOCK\r", false}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

TEST(Blocks, DataLandsAtTheBlocksAddressAndNowhereElse) {
  UnitHarness h(NoPacing());
  h.ReachBlocks();
  // Every byte of the record differs, so a shift or a swap inside it shows as well as a wrong
  // address.
  Bytes data(128);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
  ASSERT_EQ(h.Exchange(MakeBlock(0x12300, data)), "SEND BLOCK\r");
  Bytes expected(4u << 20, 0xFF);
  std::copy(data.begin(), data.end(), expected.begin() + 0x12300);
  EXPECT_TRUE(h.unit.Flash() == expected);
}

TEST(Blocks, ABlockThatStopsHalfWayIsAskedForAgainOnceTheLineIsQuiet) {
  UnitHarness h(NoPacing());
  h.ReachBlocks();
  Bytes block = MakeBlock(0x80, Filled(0x22));
  // One byte short, so the unit cannot judge the checksum and has only the silence to go by.
  Bytes short_block(block.begin(), block.end() - 1);
  h.Send(short_block);
  EXPECT_EQ(h.Wait(h.unit.options().frame_gap_ms - 1), "");
  EXPECT_EQ(h.Wait(2), "RESEND BLOCK\r");
  EXPECT_EQ(h.unit.stats().partial_blocks, 1);
  // Acceptance shows that the 134 waiting bytes were dropped; had they stayed, the first byte of
  // this block would have completed the old one.
  EXPECT_EQ(h.Exchange(block), "SEND BLOCK\r");
  EXPECT_EQ(h.unit.Flash()[0x80], 0x22);
}

TEST(Blocks, LeftoversOfADamagedBlockDoNotStickToTheResend) {
  // Ten stray address digits in front of a block shift it; the program then resends whole
  // blocks, which would stay shifted for ever if the boot block did not wait for a quiet line.
  UnitHarness h(NoPacing());
  h.ReachBlocks();
  const Bytes block = MakeBlock(0x100, Filled(0x33));
  Bytes shifted;
  shifted.reserve(10 + block.size());  // reserved first: GCC 12 at -O2 warns falsely otherwise
  for (int i = 0; i < 10; ++i) shifted.push_back('0');
  shifted.insert(shifted.end(), block.begin(), block.end());
  // 145 bytes go out. The first 135 look like a block for 000000, but their sum is 0x83 where the
  // checksum place holds a data byte 0x33, so they are refused. The last ten bytes must go too,
  // and without a second RESEND BLOCK.
  h.Send(shifted);
  EXPECT_EQ(h.Wait(h.unit.options().frame_gap_ms + 5), "RESEND BLOCK\r");
  EXPECT_EQ(h.Exchange(block), "SEND BLOCK\r");
  EXPECT_EQ(h.unit.Flash()[0x100], 0x33);
}

TEST(Blocks, FlashProgrammingOnlyClearsBits) {
  UnitHarness h(NoPacing());
  h.ReachBlocks();
  ASSERT_EQ(h.Exchange(MakeBlock(0x80, Filled(0x0F))), "SEND BLOCK\r");
  ASSERT_EQ(h.Exchange(MakeBlock(0x80, Filled(0xF3))), "SEND BLOCK\r");
  // Programming can turn a 1 into a 0 but not back, so the second write is combined with the
  // first: 0x0F & 0xF3 = 0x03. Sending the same record twice therefore changes nothing, which
  // resending relies on.
  EXPECT_EQ(h.unit.Flash()[0x80], 0x03);
}

// A unit that needs time to write each block asks for the next only after it; a block that
// comes meanwhile is lost.
TEST(Blocks, WriteTimeDelaysTheNextRequestAndWhatComesMeanwhileIsLost) {
  UnitOptions o = NoPacing();
  o.block_write_ms = 20;
  UnitHarness h(o);
  h.ReachBlocks();
  h.Send(MakeBlock(0x80, Filled(0x11)));
  EXPECT_EQ(h.Wait(19), "");
  EXPECT_EQ(h.Wait(2), "SEND BLOCK\r");
  EXPECT_EQ(h.unit.Flash()[0x80], 0x11);
  h.Send(MakeBlock(0x100, Filled(0x22)));   // asked for: taken, then written for 20 ms
  h.Send(MakeBlock(0x180, Filled(0x33)));   // unasked, while the flash is written: lost
  EXPECT_EQ(h.Wait(25), "SEND BLOCK\r");
  EXPECT_EQ(h.unit.Flash()[0x100], 0x22);
  EXPECT_EQ(h.unit.Flash()[0x180], 0xFF);
  // The whole third block is lost, all 135 bytes; a part kept from it would spoil the frame of the
  // block that follows.
  EXPECT_EQ(h.unit.stats().bytes_while_writing, 135);
  EXPECT_EQ(h.unit.stats().blocks_accepted, 2);
}

// The record of arrivals: each block beside the moment its request had reached the program. A
// block sent while the request is still on the line counts as unasked.
TEST(Blocks, TheRecordOfArrivalsTellsAskedBlocksFromUnaskedOnes) {
  UnitOptions o;  // paced at 38400: a block takes 135 * 10 / 38400 s, the request 11 bytes' time
  o.block_write_ms = 20;
  UnitHarness h(o);
  h.ReachBlocks();
  // Ten bits per byte, in milliseconds: about 35.16 for a block and 2.86 for the request.
  const double block_ms = 135 * 10000.0 / 38400, request_ms = 11 * 10000.0 / 38400;
  const double first_request_in = h.unit.now_ms();
  h.Send(MakeBlock(0x80, Filled(0x11)));
  EXPECT_EQ(h.Wait(block_ms + 19), "");
  // The write ends 1 ms into this wait, and the request then needs its own line time before its
  // last byte is in.
  EXPECT_EQ(h.Wait(1 + request_ms + 0.01), "SEND BLOCK\r");
  h.Send(MakeBlock(0x100, Filled(0x22)));
  const std::string part = h.Wait(block_ms + 20 + request_ms / 2);  // its request is half-way ...
  h.Send(MakeBlock(0x180, Filled(0x33)));                           // ... when the next block starts
  // The first wait may have returned half of the request, so the two parts are joined before
  // comparing. The third block needs about 58 ms for its line time, its write and its request,
  // which fits in the 60 given here.
  EXPECT_EQ(part + h.Wait(block_ms + 25), "SEND BLOCK\rSEND BLOCK\r");
  EXPECT_EQ(h.unit.stats().blocks_accepted, 3);
  const auto& arrivals = h.unit.block_arrivals();
  ASSERT_EQ(arrivals.size(), 3u);
  EXPECT_LE(arrivals[0].asked_ms, first_request_in);
  EXPECT_GE(arrivals[0].began_ms, arrivals[0].asked_ms);
  EXPECT_GE(arrivals[1].began_ms, arrivals[1].asked_ms);
  // The third block starts about 1.4 ms before its request is fully in. It is still accepted,
  // because the write was already over; it only counts as unasked.
  EXPECT_LT(arrivals[2].began_ms, arrivals[2].asked_ms);
  EXPECT_EQ(h.unit.stats().blocks_unasked, 1);
}

TEST(Closing, UploadDoneIsThankedAndTheApplicationRunsAfterTheRestart) {
  UnitOptions o;
  o.restart_ms = 1500;
  UnitHarness h(o);
  h.ReachBlocks();
  ASSERT_EQ(h.Exchange(MakeBlock(0x80, Filled(0x00))), "SEND BLOCK\r");
  EXPECT_EQ(h.Exchange("UPLOAD DONE\r", 100), "THANK YOU\r");
  EXPECT_EQ(h.unit.phase(), Phase::Restarting);
  // Brings the time to 1450 ms, just short of the restart time; the next wait passes it at 1550.
  h.Wait(1350);
  EXPECT_EQ(h.unit.phase(), Phase::Restarting);
  h.Wait(100);
  EXPECT_EQ(h.unit.phase(), Phase::Application);
  EXPECT_EQ(h.unit.unit_baud(), 9600u);
}

TEST(Closing, AnotherLineDuringTheTransferIsAnInvalidStart) {
  UnitHarness h(NoPacing());
  h.ReachBlocks();
  // The closing words must match exactly, and a near miss must not start the restart.
  EXPECT_EQ(h.Exchange("UPLOAD DONE!\r"), "INVALID START\r");
  EXPECT_EQ(h.unit.phase(), Phase::BootBlock);
}

TEST(Faults, CorruptedBlockIsAskedForAgainOnceAndThenAccepted) {
  UnitOptions o = NoPacing();
  // Counts blocks as received, so the resend is number 3 and passes.
  o.corrupt_block_n = 2;
  UnitHarness h(o);
  h.ReachBlocks();
  EXPECT_EQ(h.Exchange(MakeBlock(0x000, Filled(0x01))), "SEND BLOCK\r");
  const Bytes second = MakeBlock(0x080, Filled(0x02));
  EXPECT_EQ(h.Exchange(second), "RESEND BLOCK\r");
  EXPECT_EQ(h.unit.Flash()[0x80], 0xFF);
  EXPECT_EQ(h.Exchange(second), "SEND BLOCK\r");
  EXPECT_EQ(h.unit.Flash()[0x80], 0x02);
  EXPECT_EQ(h.unit.stats().corrupted_blocks, 1);
}

TEST(Faults, EveryThirdBlockArrivesDamagedAsOverABadCable) {
  UnitOptions o = NoPacing();
  o.corrupt_every = 3;
  UnitHarness h(o);
  h.ReachBlocks();
  std::string answers;
  // The index stays back by one after each refusal, which makes the next send a repeat: i = 2 and
  // i = 3 both give record 2. Only the first letter is kept, S for SEND BLOCK and R for RESEND
  // BLOCK.
  for (int i = 0; i < 9; ++i) answers += h.Exchange(MakeBlock(0x80 * (i - i / 3), Filled(0x01))).substr(0, 1);
  // Blocks received 3, 6 and 9 (resends counted) are refused.
  EXPECT_EQ(answers, "SSRSSRSSR");
  EXPECT_EQ(h.unit.stats().corrupted_blocks, 3);
}

TEST(Faults, UploadFailedBlockIsNotWritten) {
  UnitOptions o = NoPacing();
  o.fail_upload_at_block = 1;
  UnitHarness h(o);
  h.ReachBlocks();
  EXPECT_EQ(h.Exchange(MakeBlock(0x80, Filled(0x00))), "UPLOAD FAILED\r");
  EXPECT_EQ(h.unit.Flash()[0x80], 0xFF);
}

TEST(Faults, UnitThatHangsAtABlockSaysNothingUntilPowerCycledAndThenWorksAgain) {
  UnitOptions o = NoPacing();
  o.silent_at_block = 2;
  UnitHarness h(o);
  h.ReachBlocks();
  EXPECT_EQ(h.Exchange(MakeBlock(0x000, Filled(0x01))), "SEND BLOCK\r");
  const Bytes second = MakeBlock(0x080, Filled(0x02));
  EXPECT_EQ(h.Exchange(second, 5000), "");
  EXPECT_EQ(h.Exchange(second, 5000), "") << "a resend gets no answer either";
  // The hang is not limited to blocks: the handshake byte gets nothing either, and only a power
  // cycle ends it.
  EXPECT_EQ(h.Exchange("U"), "");
  EXPECT_EQ(h.unit.Flash()[0x80], 0xFF);
  h.unit.PowerCycle();
  h.ReachBlocks();
  EXPECT_EQ(h.Exchange(second), "SEND BLOCK\r") << "the fault comes once";
  EXPECT_EQ(h.unit.Flash()[0x80], 0x02);
}

TEST(Faults, UnknownAnswerContainsLoButNoWordTheProgramActsOn) {
  UnitOptions o = NoPacing();
  o.unknown_line_at_block = 1;
  UnitHarness h(o);
  h.ReachBlocks();
  const Bytes block = MakeBlock(0x80, Filled(0x00));
  const std::string answer = h.Exchange(block);
  EXPECT_NE(answer.find("LO"), std::string::npos) << answer;
  EXPECT_EQ(answer.back(), '\r');
  // This rules out both usual answers at once, since RESEND BLOCK contains SEND too.
  EXPECT_EQ(answer.find("SEND"), std::string::npos);
  EXPECT_EQ(answer.find("FAILED"), std::string::npos);
  EXPECT_EQ(h.unit.Flash()[0x80], 0xFF) << "a block answered so is not taken";
  EXPECT_EQ(h.Exchange(block), "SEND BLOCK\r");
  EXPECT_EQ(h.unit.Flash()[0x80], 0x00);
}

TEST(Faults, LostAnswerStillWritesTheBlockAndTheResendIsAnsweredNormally) {
  UnitOptions o = NoPacing();
  o.drop_reply_n = 1;
  UnitHarness h(o);
  h.ReachBlocks();
  const Bytes block = MakeBlock(0x80, Filled(0x00));
  EXPECT_EQ(h.Exchange(block, 5000), "");
  // Only the answer is lost, not the block, so the resend programs the same bytes over themselves.
  EXPECT_EQ(h.unit.Flash()[0x80], 0x00);
  EXPECT_EQ(h.Exchange(block), "SEND BLOCK\r");
  EXPECT_EQ(h.unit.stats().replies_dropped, 1);
}

// A program that resends on "RESEND BLOCK" and after silence gets every block in.
UnitStats UploadThroughFaults(const UnitOptions& o, int blocks, Bytes* flash) {
  UnitHarness h(o);
  h.ReachBlocks();
  for (int i = 0; i < blocks; ++i) {
    // The data is the block's number, so a record at the wrong address can be recognised; this
    // holds for up to 256 blocks.
    const Bytes block = MakeBlock(static_cast<std::uint32_t>(i) * 128,
                                  Filled(static_cast<std::uint8_t>(i)));
    for (int attempt = 0;; ++attempt) {
      EXPECT_LT(attempt, 50) << "block " << i;
      // ASSERT cannot be used in a function that returns a value, so the loop is left by hand. The
      // caller's flash then stays empty, and its size check fails.
      if (attempt >= 50) return h.unit.stats();
      // RESEND BLOCK, a damaged exchange and 500 ms of silence are all treated alike: the block is
      // sent again.
      const std::string answer = h.Exchange(block, 500);
      if (answer == "SEND BLOCK\r") break;
    }
  }
  *flash = h.unit.Flash();
  return h.unit.stats();
}

TEST(Faults, SeededRandomFaultsAreRepeatableAndTheFlashEndsRight) {
  UnitOptions o;
  o.corrupt_fraction = 0.2;
  o.drop_fraction = 0.1;
  o.seed = 7;
  Bytes flash1, flash2;
  const UnitStats a = UploadThroughFaults(o, 60, &flash1);
  const UnitStats b = UploadThroughFaults(o, 60, &flash2);
  // Without faults in the run, the comparisons below would prove nothing about the seed.
  EXPECT_GT(a.corrupted_blocks, 0);
  EXPECT_GT(a.replies_dropped, 0);
  EXPECT_EQ(a.blocks_received, b.blocks_received);
  EXPECT_EQ(a.corrupted_blocks, b.corrupted_blocks);
  EXPECT_EQ(a.replies_dropped, b.replies_dropped);
  ASSERT_EQ(flash1.size(), 4u << 20);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(flash1[static_cast<std::size_t>(i) * 128 + 5], i);
  EXPECT_TRUE(flash1 == flash2);
}

}  // namespace
}  // namespace tvu::sim::testing
