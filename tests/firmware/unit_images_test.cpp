/*
 * Checks the unit images, loader strings and cable text against fixed counts, address ranges and
 * texts. Image lines pass through Decode into records, which DataSpans joins into stretches of
 * memory and DataCounts reduces to their lengths. The record layout is tested on one path, and the
 * messages are searched for in the joined bytes on another, since a text may run across several
 * records. Decode gives an empty result after a bad line, so the tests that index records compare
 * sizes first.
 */
#include "firmware/unit_images.h"

#include <gtest/gtest.h>

#include <numeric>
#include <utility>

#include "tests/firmware/hex_lines.h"

namespace tvu::firmware {
namespace {

using test::DecodeUpperHexLine;
using test::HexRecord;

struct NamedImage {
  const char* name;
  // A function pointer rather than the lines themselves, so the table holds no copy and the image
  // is fetched when the test runs.
  const std::vector<std::string>& (*lines)();
};

const NamedImage kImages[] = {
    {"BootBlock", BootBlockLines},
    {"FlashCodeModem", FlashCodeModemLines},
    {"FlashCodeConverter", FlashCodeConverterLines},
};

// Decodes all or nothing. The first bad line records a failure and gives an empty vector, so a
// caller sees a size mismatch rather than a list with a gap that would shift the line numbers.
// ADD_FAILURE does not stop the calling test; its own ASSERT on the size has to do that.
std::vector<HexRecord> Decode(const std::vector<std::string>& lines) {
  std::vector<HexRecord> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto r = DecodeUpperHexLine(lines[i]);
    if (!r) {
      ADD_FAILURE() << "line " << i + 1 << " is not a record of upper-case digit pairs: " << lines[i];
      return {};
    }
    out.push_back(*r);
  }
  return out;
}

class EveryImage : public ::testing::TestWithParam<NamedImage> {};

TEST_P(EveryImage, LinesAreValidRecordsEndingInTheEndOfFileRecord) {
  const auto& lines = GetParam().lines();
  ASSERT_FALSE(lines.empty());
  const auto records = Decode(lines);
  ASSERT_EQ(records.size(), lines.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& r = records[i];
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + lines[i]);
    // The checksum makes the whole line sum to a multiple of 256: the end record has 01 + FF =
    // 256.
    EXPECT_EQ(r.byte_sum % 256, 0u) << "checksum";
    // Comparing two truth values catches both an end record in the middle and a last line of
    // another type.
    EXPECT_EQ(r.type == 0x01, i + 1 == lines.size()) << "the end-of-file record is the last line, and only that";
    // 43 characters are the colon and 21 digit pairs: 16 data bytes and the 5 bytes of count,
    // address, type and checksum.
    EXPECT_LE(lines[i].size(), 43u);
  }
  EXPECT_EQ(lines.back(), ":00000001FF");
}

INSTANTIATE_TEST_SUITE_P(Images, EveryImage, ::testing::ValuesIn(kImages),
                         [](const auto& info) { return std::string(info.param.name); });

// Contiguous stretches of data, by absolute address.
struct Span {
  unsigned first = 0;
  unsigned last = 0;  // inclusive
  std::string bytes;
};

// Joins data records in file order only. A record that touches an earlier stretch but not the
// latest one starts a new span, so the result also shows the order in which the file visits
// memory.
std::vector<Span> DataSpans(const std::vector<HexRecord>& records) {
  std::vector<Span> spans;
  unsigned base = 0;
  for (const auto& r : records) {
    // Both address records carry a big-endian 16-bit value that holds until the next one: type 02
    // counts in units of 16, type 04 in units of 65,536, so 0008 in a type 04 record gives
    // 0x80000. A record with too little data makes at() throw.
    if (r.type == 0x02) base = (static_cast<unsigned>(r.data.at(0)) << 8 | r.data.at(1)) * 16u;
    if (r.type == 0x04) base = (static_cast<unsigned>(r.data.at(0)) << 8 | r.data.at(1)) * 65536u;
    // An empty data record would put last one below first, and at address 0 that wraps round.
    if (r.type != 0x00 || r.count == 0) continue;
    const unsigned first = base + r.address;
    // The new span's last is only a placeholder; the next line sets it for new and continued spans
    // alike.
    if (spans.empty() || spans.back().last + 1 != first) spans.push_back({first, first, {}});
    spans.back().last = first + static_cast<unsigned>(r.count) - 1;
    spans.back().bytes.append(r.data.begin(), r.data.end());
  }
  return spans;
}

std::vector<std::pair<unsigned, unsigned>> Ranges(const std::vector<Span>& spans) {
  std::vector<std::pair<unsigned, unsigned>> out;
  for (const auto& s : spans) out.emplace_back(s.first, s.last);
  return out;
}

std::vector<int> DataCounts(const std::vector<HexRecord>& records) {
  std::vector<int> out;
  for (const auto& r : records)
    if (r.type == 0x00) out.push_back(r.count);
  return out;
}

TEST(BootBlockImage, HasTheVectorRecordThenTwoThousandFiveHundredContiguousBytesAt80000) {
  const auto& lines = BootBlockLines();
  ASSERT_EQ(lines.size(), 161u);
  const auto records = Decode(lines);
  ASSERT_EQ(records.size(), 161u);

  EXPECT_EQ(lines[0], ":020000040000FA");
  EXPECT_EQ(records[1].type, 0x00);
  EXPECT_EQ(records[1].count, 12);
  EXPECT_EQ(records[1].address, 0x0000u);
  EXPECT_EQ(lines[2], ":020000040008F2");
  // The address each record must have is the end of the one before, so a gap, an overlap or a
  // swapped pair fails at its own line.
  unsigned next = 0;
  for (std::size_t i = 3; i < 160; ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    EXPECT_EQ(records[i].type, 0x00);
    EXPECT_EQ(records[i].address, next);
    // Indexes 3 to 158 are 156 records of 16 bytes and index 159 has 4: 2,496 + 4 = 2,500, which
    // is 0x09C4.
    EXPECT_EQ(records[i].count, i < 159 ? 16 : 4);
    next = records[i].address + static_cast<unsigned>(records[i].count);
  }
  EXPECT_EQ(next, 0x09C4u);

  EXPECT_EQ(Ranges(DataSpans(records)), (std::vector<std::pair<unsigned, unsigned>>{{0x0, 0xB}, {0x80000, 0x809C3}}));
  const auto counts = DataCounts(records);
  // The vector record and the 157 records of the loop; their bytes are 12 + 2,500 = 2,512.
  EXPECT_EQ(counts.size(), 158u);
  EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0), 2512);
}

// The bootstrap loader is sent 0x00, count, address and data for a data line, 0x01 for the end line and
// 0x04 with the low byte of the upper address for an extended linear address line, and answers with the
// two's complement of the sum of what it took. The program expects the line's checksum (plus 2 for a 04
// line); a zero answer never reaches the program, so no line may have it.
TEST(BootBlockImage, EveryLinesExpectedAnswerIsTheLoadersAnswerAndNeverZero) {
  const auto& lines = BootBlockLines();
  const auto records = Decode(lines);
  ASSERT_EQ(records.size(), lines.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& r = records[i];
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + lines[i]);
    std::vector<std::uint8_t> sent;
    int expected = r.checksum;
    switch (r.type) {
      case 0x00:
        // The order differs from the line's, but the bytes are the same apart from the checksum,
        // and the type adds 0, so the line's checksum fits unchanged.
        sent = {0x00, static_cast<std::uint8_t>(r.count), static_cast<std::uint8_t>(r.address >> 8),
                static_cast<std::uint8_t>(r.address & 0xFF)};
        sent.insert(sent.end(), r.data.begin(), r.data.end());
        break;
      case 0x01:
        sent = {0x01};
        EXPECT_EQ(expected, 0xFF);
        break;
      case 0x04:
        ASSERT_EQ(r.data.size(), 2u);
        EXPECT_EQ(r.data[0], 0x00) << "only the low byte of the upper address reaches the loader";
        sent = {0x04, r.data[1]};
        // The line's checksum also covers its count byte 02, which is not sent. For
        // :020000040008F2 that gives F2 + 2 = F4, and the loader's answer to 04 08 is 256 - 12 =
        // F4.
        expected = (expected + 2) % 256;
        break;
      default:
        FAIL() << "record type " << r.type << " has no loader format";
    }
    const unsigned sum = std::accumulate(sent.begin(), sent.end(), 0u);
    // The outer remainder turns 256 into 0 when the sum is a multiple of 256, as a byte would.
    EXPECT_EQ(expected, static_cast<int>((256 - sum % 256) % 256));
    EXPECT_NE(expected, 0x00);
  }
}

struct FlashCodeCase {
  const char* name;
  const std::vector<std::string>& (*lines)();
  // Counts the segment record and the end record too, so the data records are two fewer.
  std::size_t line_count;
  std::vector<std::pair<unsigned, unsigned>> ranges;
  std::vector<int> short_records;  // data records not of 16 bytes, in order
  int data_bytes;
};

class FlashCodeImage : public ::testing::TestWithParam<FlashCodeCase> {};

TEST_P(FlashCodeImage, HasTheSegmentRecordThenDataAtExactlyItsRanges) {
  const auto& c = GetParam();
  const auto& lines = c.lines();
  ASSERT_EQ(lines.size(), c.line_count);
  const auto records = Decode(lines);
  ASSERT_EQ(records.size(), c.line_count);
  EXPECT_EQ(lines.front(), ":020000020000FC");
  // Skips the first and last lines. Writing i + 1 on the left avoids subtracting from an unsigned
  // size.
  for (std::size_t i = 1; i + 1 < records.size(); ++i) EXPECT_EQ(records[i].type, 0x00) << "line " << i + 1;

  EXPECT_EQ(Ranges(DataSpans(records)), c.ranges);
  const auto counts = DataCounts(records);
  EXPECT_EQ(counts.size(), c.line_count - 2);
  std::vector<int> short_records;
  for (int n : counts)
    if (n != 16) short_records.push_back(n);
  EXPECT_EQ(short_records, c.short_records);
  // Ties the counts together: 346 x 16 = 5,536 for the modem, 333 x 16 + 14 = 5,342 for the
  // converter.
  EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0), c.data_bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Images, FlashCodeImage,
    ::testing::Values(
        FlashCodeCase{"Modem",
                      FlashCodeModemLines,
                      348,
                      {{0x0000, 0x030F}, {0x0400, 0x145F}, {0x8000, 0x811F}, {0x8200, 0x830F}},
                      {},
                      5536},
        FlashCodeCase{"Converter",
                      FlashCodeConverterLines,
                      336,
                      {{0x0000, 0x00BF},
                       {0x0110, 0x034F},
                       {0x0400, 0x146F},
                       {0x8000, 0x80BF},
                       {0x8110, 0x811F},
                       {0x8200, 0x829D}},
                      {14},
                      5342}),
    [](const auto& info) { return std::string(info.param.name); });

// The order matters: it is the order in which the texts must lie in memory.
const std::vector<std::string> kBootMessages = {
    "SEND BLOCK\r",    "ERASE COMPLETE\r", "ERASING...\r",        "ERASE BLOCK TIMEOUT: ",
    "RESEND BLOCK\r",  "UPLOAD COMPLETE. PLEASE CYCLE POWER.\r",  "ERASE ERROR: ",
    "UPLOAD FAILED\r", "INVALID START\r",  "READY\r",             "BLOCK BASE INDEX: ",
    "THANK YOU\r",
};

std::vector<std::string> FlashCodeMessages() {
  std::vector<std::string> out;
  for (const auto& m : kBootMessages)
    if (m != "BLOCK BASE INDEX: ") out.push_back(m);
  out.push_back("But, Nobody is Home.\r");
  out.push_back("The lights are ON...\r");
  out.push_back("I'm in User_Main.  FLASHCODE VER 2.0\r");
  return out;
}

// Each message, with its terminating zero, lies within one stretch of memory, after the one before it.
void ExpectMessagesInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& messages) {
  // If decoding fails there are no spans, and the first message is reported missing.
  const auto spans = DataSpans(Decode(lines));
  std::size_t span = 0;
  std::size_t at = 0;
  for (const auto& m : messages) {
    // Adding the character '\0' puts a real zero byte in the search text, so a message that runs
    // on into other text does not match.
    const std::string text = m + '\0';
    std::size_t found = std::string::npos;
    // Moves to the next span only when the text is not in the rest of this one, and never goes
    // back. The offset belongs to one span, so it starts again at 0 in the next.
    while (span < spans.size() && (found = spans[span].bytes.find(text, at)) == std::string::npos) {
      ++span;
      at = 0;
    }
    ASSERT_NE(found, std::string::npos) << "\"" << m << "\" is missing or out of order";
    // Continues behind the terminating zero, so two messages cannot share bytes.
    at = found + text.size();
  }
}

TEST(UnitImageMessages, BootBlockHoldsItsMessagesAsZeroTerminatedTextsInOrder) {
  ExpectMessagesInOrder(BootBlockLines(), kBootMessages);
}

TEST(UnitImageMessages, FlashCodeHoldsTheBootMessagesWithoutTheBlockBaseReportAndItsOwnThree) {
  // Pointers, because an initializer list cannot hold references; the images are not copied.
  for (const auto* lines : {&FlashCodeModemLines(), &FlashCodeConverterLines()}) {
    ExpectMessagesInOrder(*lines, FlashCodeMessages());
    // Leaves out the colon and blank, so the text is refused in a shorter form as well.
    for (const auto& span : DataSpans(Decode(*lines))) EXPECT_EQ(span.bytes.find("BLOCK BASE INDEX"), std::string::npos);
  }
}

// True for an empty string too, so the length checks beside it are needed.
bool IsUpperHex(const std::string& s) {
  return s.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

TEST(Loaders, AreThirtyTwoBytesAndThreePiecesOfFiftySixFiftySixAndSixty) {
  // Two digits stand for a byte: 64 are 32 bytes, and 112, 112 and 120 are 56, 56 and 60.
  EXPECT_EQ(Loader1Hex().size(), 64u);
  EXPECT_TRUE(IsUpperHex(Loader1Hex())) << Loader1Hex();
  const auto& pieces = Loader2Pieces();
  EXPECT_EQ(pieces[0].size(), 112u);
  EXPECT_EQ(pieces[1].size(), 112u);
  EXPECT_EQ(pieces[2].size(), 120u);
  for (const auto& p : pieces) EXPECT_TRUE(IsUpperHex(p)) << p;
}

TEST(CableDescription, IsTheElevenLinesWithLeadingBlanksAndEmptyLines) {
  const std::vector<std::string> expected = {
      "  Serial Cable Detail for Modems:",
      "",
      "  DB9  Female at both ends of the cable",
      "",
      "  Pin 2  -------  Pin 2",
      "  Pin 3  -------  Pin 3",
      "  Pin 5  -------  Pin 5",
      "",
      "  NO OTHER PINS SHOULD BE CONNECTED",
      "",
      "  See Appendix A of the RMX-740T Manual",
  };
  EXPECT_EQ(CableLines(), expected);
}

}  // namespace
}  // namespace tvu::firmware
