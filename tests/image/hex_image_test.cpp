// Intel HEX to binary image: where records land (offsets, segment and linear bases, 64 KiB
// crossings), what is read (end record, no end record, CR LF / LF, case, long records) and what
// stops the conversion (damaged records, data beyond the image), in the main and factory flows.
#include <gtest/gtest.h>

#include <filesystem>

#include <ostream>
#include <string>
#include <vector>

#include "base/file_error.h"
#include "image/hex_conversion.h"
#include "engine/conversion_steps.h"
#include "image/hex_image.h"
#include "image/hex_record.h"
#include "tests/image/hex_text.h"
#include "firmware/unit_images.h"
#include "tests/support/hex_expect.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::Data;
using testing::End;
using testing::Lines;
using testing::Linear;
using testing::Record;
using testing::RunFixture;
using testing::Segment;
using testing::TempDir;

constexpr std::size_t kMain = 4u << 20;

// Converts `hex` as the main upload does and returns the image file's bytes.
std::string ConvertMain(RunFixture& f, const TempDir& d, const std::string& hex) {
  d.Write("MAIN.H86", hex);
  f.v.MainUpload = true;
  f.v.InputFileName = d.File("MAIN.H86");
  f.v.BinFileName = d.File("MAIN.BIN");
  // MainUpload and both names must be set before this call: MainUpload selects the 4 MiB image
  // instead of the 64 KiB one, and the conversion then writes into the image opened here.
  CreateEmptyImage(f.v);
  ConvertHexToImage(f.v, f.FlashCodeSource());
  // A refused file leaves ConvertHexToImage by exception and never reaches this commit, so no
  // MAIN.BIN appears under its final name.
  f.v.BinFile.Commit();
  return d.Read("MAIN.BIN");
}

// An erased image of `size` bytes with `bytes` written at `at`.
std::string Expected(std::size_t size, std::size_t at, const std::vector<std::uint8_t>& bytes) {
  std::string s(size, '\xFF');
  // The index is not checked, so at + bytes.size() must not exceed size. The run of 16 bytes at
  // 0x3FFFF0 ends exactly at 0x400000.
  for (std::size_t i = 0; i < bytes.size(); ++i) s[at + i] = static_cast<char>(bytes[i]);
  return s;
}

// Compares two images, naming the first offset where they differ (never printing megabytes).
::testing::AssertionResult SameImage(const std::string& got, const std::string& want) {
  if (got.size() != want.size()) {
    return ::testing::AssertionFailure() << "size " << got.size() << ", expected " << want.size();
  }
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i] != want[i]) {
      // char may be signed, so FF would widen to FFFFFFFF; the mask keeps the printed value to two
      // digits.
      return ::testing::AssertionFailure() << "first difference at 0x" << std::hex << i << ": 0x"
                                           << (static_cast<unsigned>(got[i]) & 0xFF) << ", expected 0x"
                                           << (static_cast<unsigned>(want[i]) & 0xFF);
    }
  }
  return ::testing::AssertionSuccess();
}

// Counts up from first and wraps after FF, so neighbouring bytes differ and a shifted or lost byte
// shows up. Ramp(16, 0x40) gives 40 to 4F.
std::vector<std::uint8_t> Ramp(std::size_t n, std::uint8_t first = 0) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(first + i);
  return v;
}

// An image without data must still be complete. RecordCount is in records of 128 bytes: 32768 x
// 128 = 4 MiB. HexEndSeen set with HexEof clear tells that the end record stopped the reading, not
// the end of the input.
TEST(HexImage, EndRecordAloneGivesAnErased4MiBImage) {
  RunFixture f;
  TempDir d;
  const std::string bin = ConvertMain(f, d, Lines({End()}));
  EXPECT_TRUE(SameImage(bin, std::string(kMain, '\xFF')));
  EXPECT_EQ(f.v.RecordCount, 32768);
  EXPECT_TRUE(f.v.HexEndSeen);
  EXPECT_FALSE(f.v.HexEof);
}

TEST(HexImage, FourBytesAtOffset0010) {
  RunFixture f;
  TempDir d;
  const std::string bin = ConvertMain(f, d, Lines({Data(0x0010, {0x12, 0x34, 0x56, 0x78}), End()}));
  EXPECT_TRUE(SameImage(bin, Expected(kMain, 16, {0x12, 0x34, 0x56, 0x78})));
}

// One accepted input. bytes is a single unbroken run starting at `at`, and the rest of the image
// must stay FF, so a case with two separate runs does not fit this type.
struct PlaceCase {
  const char* name;
  std::vector<std::string> lines;
  std::size_t at;
  std::vector<std::uint8_t> bytes;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class HexPlacement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(HexPlacement, DataLandsWhereTheBasesSay) {
  RunFixture f;
  TempDir d;
  std::string hex;
  for (const auto& l : GetParam().lines) hex += l + "\r\n";
  EXPECT_TRUE(SameImage(ConvertMain(f, d, hex), Expected(kMain, GetParam().at, GetParam().bytes)));
}

// The address is (linear base << 16) + (segment base << 4) + offset. LinearThenSegmentAdd gives
// 0x300000 + 0x8000 + 4 = 0x308004, so one kind of base does not clear the other, while a second
// base of the same kind replaces the first. The crossing case runs from 0x1FFF8 to 0x20007; an
// offset wrapped to 16 bits would put its last eight bytes at 0x10000.
INSTANTIATE_TEST_SUITE_P(
    Bases, HexPlacement,
    ::testing::Values(
        PlaceCase{"Segment1000", {Segment(0x1000), Data(0, {0xAA}), End()}, 0x10000, {0xAA}},
        PlaceCase{"Linear0001", {Linear(0x0001), Data(0, {0xAB}), End()}, 0x10000, {0xAB}},
        PlaceCase{"Segment1234", {Segment(0x1234), Data(0, {0xAC}), End()}, 0x12340, {0xAC}},
        PlaceCase{"SegmentAndLinearAdd", {Segment(0x1000), Linear(0x0001), Data(0x10, {0xAD}), End()},
                  0x20010, {0xAD}},
        PlaceCase{"LinearThenSegmentAdd", {Linear(0x0030), Segment(0x0800), Data(0x0004, {1, 2}), End()},
                  0x308004, {1, 2}},
        PlaceCase{"LaterBaseReplacesEarlier", {Linear(0x0005), Linear(0x0002), Data(0, {7}), End()}, 0x20000, {7}},
        PlaceCase{"CrossingA64KiBBoundaryDoesNotWrap", {Linear(0x0001), Data(0xFFF8, Ramp(16)), End()}, 0x1FFF8,
                  Ramp(16)},
        PlaceCase{"LastBytesOfTheFlash", {Linear(0x003F), Data(0xFFF0, Ramp(16, 0x40)), End()}, 0x3FFFF0,
                  Ramp(16, 0x40)},
        PlaceCase{"StartAddressRecordsIgnored",
                  {Record(3, 0, {0, 0, 0x12, 0x34}), Record(5, 0, {0, 0, 0, 0}), Data(0x20, {9}), End()}, 0x20, {9}},
        PlaceCase{"RecordOf255BytesWhole", {Data(0x0100, Ramp(255)), End()}, 0x100, Ramp(255)},
        PlaceCase{"LowerCaseDigits", {Record(0, 0xabc0, {0xde, 0xad}, true), Record(1, 0, {}, true)}, 0xABC0,
                  {0xDE, 0xAD}},
        PlaceCase{"LinesAfterTheEndRecordNotRead", {Data(0, {5}), End(), Data(0x40, {6}), "garbage"}, 0, {5}}),
    [](const auto& info) { return std::string(info.param.name); });

// End() has no line break here. A reader that hands over just the terminated lines would miss it
// and refuse the file for having no end record.
TEST(HexImage, TheLastLineIsReadEvenWithoutLineEnd) {
  RunFixture f;
  TempDir d;
  const std::string bin = ConvertMain(f, d, Data(0, {1}) + "\n" + Data(0x80, {2}) + "\n" + End());
  std::string want = Expected(kMain, 0, {1});
  want[0x80] = 2;
  EXPECT_TRUE(SameImage(bin, want));
  EXPECT_TRUE(f.v.HexEndSeen);
}

// A file cut short would give an image with the rest of the flash erased, and a trailer that
// agrees with that image: it is refused, cut at a line end or inside a line.
TEST(HexImage, AFileWithoutEndRecordIsRefusedNamingTheFile) {
  for (const std::string& hex : {Data(0, {1}) + "\n" + Data(0x80, {2}) + "\n", Data(0, {1}) + "\n" + Data(0x80, {2}),
                                 std::string(), Data(0, {1}) + "\n:0100800002"}) {
    RunFixture f;
    TempDir d;
    try {
      ConvertMain(f, d, hex);
      ADD_FAILURE() << "accepted: " << hex;
    } catch (const InputError& e) {
      const std::string m = e.what();
      const bool cut_record = hex.ends_with(":0100800002");
      if (cut_record) {
        EXPECT_NE(m.find("line 2: record cut short"), std::string::npos) << m;
      } else {
        EXPECT_EQ(m, d.File("MAIN.H86") + ": no end record: the file may be incomplete");
      }
    }
    // The image was created before the conversion but never committed, so nothing may stand under
    // the final name.
    EXPECT_FALSE(std::filesystem::exists(d.File("MAIN.BIN"))) << hex;
  }
}

TEST(HexImage, LfLineEndsReadAsCrLf) {
  RunFixture f;
  TempDir d;
  const auto hex = [](const char* eol) { return Lines({Linear(1), Data(0x20, {1, 2, 3}), End()}, eol); };
  const std::string crlf = ConvertMain(f, d, hex("\r\n"));
  RunFixture g;
  EXPECT_TRUE(SameImage(ConvertMain(g, d, hex("\n")), crlf));
  EXPECT_TRUE(SameImage(crlf, Expected(kMain, 0x10020, {1, 2, 3})));
}

TEST(HexImage, BasesStartAtZeroForEveryConversion) {
  RunFixture f;
  TempDir d;
  ConvertMain(f, d, Lines({Segment(0x1000), Linear(0x0002), Data(0, {1}), End()}));
  // The bases keep the raw record values and stay set after a conversion. If the next one did not
  // clear them, its byte 0x42 would land at 0x20000 + 0x10000 = 0x30000 instead of 0.
  EXPECT_EQ(f.v.SegmentBase, 0x1000);
  EXPECT_EQ(f.v.LinearBase, 0x0002);
  EXPECT_TRUE(SameImage(ConvertMain(f, d, Lines({Data(0, {0x42}), End()})), Expected(kMain, 0, {0x42})));
}

struct BadCase {
  const char* name;
  std::string bad_line;
  std::vector<std::string> words;  // the message names these
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class HexRefused : public ::testing::TestWithParam<BadCase> {};

TEST_P(HexRefused, ConversionStopsNamingFileAndLine) {
  RunFixture f;
  TempDir d;
  // Sound records on both sides and an end record leave bad_line as the sole reason to refuse the
  // file, and make 2 the line number to report.
  const std::string hex = Lines({Data(0, {1, 2}), GetParam().bad_line, Data(0x40, {3}), End()});
  try {
    ConvertMain(f, d, hex);
    // FAIL returns from the test at once. An exception of another type is not caught below and
    // fails the test too.
    FAIL() << "accepted: " << GetParam().bad_line;
  } catch (const InputError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find(d.File("MAIN.H86") + ", line 2: "), std::string::npos) << m;
    for (const auto& w : GetParam().words) EXPECT_NE(m.find(w), std::string::npos) << m << " lacks " << w;
  }
}

// Columns count from 1 with the colon as the first, so the G in :0400100012G4 is at 12. CutShort
// needs 1 + 8 + 2 x 4 + 2 = 19 characters and has 15. Record supplies a matching checksum for the
// wrong types, the three-byte base and the end record with data, so the checksum cannot be what
// gets them refused.
INSTANTIATE_TEST_SUITE_P(
    Faults, HexRefused,
    ::testing::Values(
        // :04001000 12345678 with checksum D8; 00 found instead.
        BadCase{"WrongChecksum", ":040010001234567800", {"record checksum is 00, expected D8"}},
        BadCase{"ChecksumOffByOne", Record(0, 0x10, {0x12, 0x34, 0x56, 0x78}, false, 1),
                {"record checksum is D9, expected D8"}},
        BadCase{"Empty", "", {"empty line"}},
        BadCase{"NoStartCode", "040010001234567850", {"no ':'"}},
        BadCase{"NotHex", ":0400100012G45678D8", {"'G' at column 12"}},
        BadCase{"NotHexInCount", ":G400100012345678", {"'G' at column 2"}},
        BadCase{"CutShort", ":04001000123456", {"cut short", "needs 19", "has 15"}},
        BadCase{"OnlyStartCode", ":", {"cut short"}},
        BadCase{"ExtraAfterChecksum", Record(0, 0x10, {0x12, 0x34, 0x56, 0x78}) + "00", {"after the record's checksum"}},
        BadCase{"SegmentRecordOfThreeBytes", Record(2, 0, {0x10, 0x00, 0x00}), {"extended address record of 3 bytes"}},
        BadCase{"RecordType06", Record(6, 0, {0x12, 0x34}), {"record type 06 is not an Intel HEX record type"}},
        BadCase{"RecordTypeFF", Record(0xFF, 0, {}), {"record type FF is not"}},
        BadCase{"EndRecordWithData", Record(1, 0, {0xAA, 0xBB}), {"end record carrying 2 data bytes"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HexImage, TrailingBlanksAfterARecordAreAccepted) {
  RunFixture f;
  TempDir d;
  EXPECT_TRUE(SameImage(ConvertMain(f, d, Lines({Data(0, {1}) + "  \t", End()})), Expected(kMain, 0, {1})));
}

// The last of lines must be the record that leaves the image, because the test takes the expected
// line number from lines.size(). address is text the message must contain, a single address or a
// range.
struct BeyondCase {
  const char* name;
  std::vector<std::string> lines;
  const char* address;
};
void PrintTo(const BeyondCase& c, std::ostream* os) { *os << c.name; }

class HexBeyond : public ::testing::TestWithParam<BeyondCase> {};

TEST_P(HexBeyond, DataBeyondThe4MiBImageIsRefused) {
  RunFixture f;
  TempDir d;
  std::string hex;
  for (const auto& l : GetParam().lines) hex += l + "\n";
  try {
    // The cases have no end record: the refusal must come at the data record itself, before the
    // missing end can be noticed.
    ConvertMain(f, d, hex);
    FAIL() << "accepted";
  } catch (const InputError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find(", line " + std::to_string(GetParam().lines.size()) + ": "), std::string::npos) << m;
    EXPECT_NE(m.find(GetParam().address), std::string::npos) << m;
    EXPECT_NE(m.find("beyond the 4 MiB image"), std::string::npos) << m;
  }
}

// LastByteOverTheEnd starts at 0x3F0000 + 0xFFFF = 0x3FFFFF, the last valid byte, and its second
// byte falls outside. BothBasesAtTheirTop gives 0xFFFF0000 + 0xFFFF0 + 0xFFFF = 0x1000FFFEF; a
// 32-bit sum would wrap to 0xFFFEF and land inside the image.
INSTANTIATE_TEST_SUITE_P(
    Addresses, HexBeyond,
    ::testing::Values(BeyondCase{"JustPastTheEnd", {Linear(0x0040), Data(0, {1})}, "0x400000"},
                      BeyondCase{"LastByteOverTheEnd", {Linear(0x003F), Data(0xFFFF, {1, 2})}, "0x3FFFFF to 0x400000"},
                      BeyondCase{"BothBasesAtTheirTop", {Linear(0xFFFF), Segment(0xFFFF), Data(0xFFFF, {1})}, "0x1000FFFEF"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HexImage, MissingInputIsAFileError) {
  RunFixture f;
  TempDir d;
  f.v.MainUpload = true;
  f.v.InputFileName = d.File("NONE.H86");
  f.v.BinFileName = d.File("NONE.BIN");
  // This succeeds without the input, so the missing file shows up in ConvertHexToImage, as a
  // FileError and not as the InputError used for bad contents.
  CreateEmptyImage(f.v);
  EXPECT_THROW(ConvertHexToImage(f.v, f.FlashCodeSource()), FileError);
}

TEST(HexImage, WriteDataRecordWritesOneRecordIntoTheOpenImage) {
  RunFixture f;
  TempDir d;
  f.v.MainUpload = false;
  f.v.BinFileName = d.File("R.BIN");
  CreateEmptyImage(f.v);
  f.v.SegmentBase = 0x0100;  // 0x1000
  // With no ConvertHexToImage call, the base is the one set by the test, and the bytes must land
  // at 0x1000 + 0x0020 = 0x1020.
  WriteDataRecord(f.v, Data(0x0020, {0xCA, 0xFE}));
  WriteDataRecord(f.v, End());  // not a data record: nothing
  f.v.BinFile.Commit();
  EXPECT_TRUE(SameImage(d.Read("R.BIN"), Expected(64 * 1024, 0x1020, {0xCA, 0xFE})));
}

// The factory flow converts the flash code memo into a 64 KiB image.
TEST(HexImage, FactoryFlowConvertsTheMemoAndLogsEachLine) {
  RunFixture f;
  TempDir d;
  f.v.MainUpload = false;
  // 2048 records of 32 bytes fill the 64 KiB. The first byte of a record is its number modulo 256,
  // so neighbouring records that changed places would show up.
  for (unsigned a = 0; a < 0x10000; a += 32) f.flash_code.push_back(Data(a, Ramp(32, static_cast<std::uint8_t>(a >> 5))));
  f.flash_code.push_back(End());
  f.flash_code.push_back("not read");
    f.capture.ToggleCapture(d.path());
  f.v.BinFileName = d.File("Reserved.BIN");
  CreateEmptyImage(f.v);
  EXPECT_EQ(f.v.RecordCount, 512);
  ConvertHexToImage(f.v, f.FlashCodeSource());
  // The capture is closed before Capture.txt is read below, so that the log is complete on disk.
  f.capture.CloseCapture();
  f.v.BinFile.Commit();

  const std::string bin = d.Read("Reserved.BIN");
  ASSERT_EQ(bin.size(), 65536u);
  for (unsigned a = 0; a < 0x10000; ++a) {
    // Address 0x1FFF is position 31 of record 255: 255 + 31 = 286, which the cast cuts to 1E.
    ASSERT_EQ(static_cast<std::uint8_t>(bin[a]), static_cast<std::uint8_t>((a >> 5) + (a & 31))) << a;
  }
  EXPECT_EQ(f.v.MemoLineIndex, 2049);
  const std::string log = d.Read("Capture.txt");
  std::size_t fsh = 0;
  for (std::size_t p = log.find("[fsh]"); p != std::string::npos; p = log.find("[fsh]", p + 1)) ++fsh;
  EXPECT_EQ(fsh, 2049u);  // every record and the end record; nothing after it
  EXPECT_NE(log.find("[fsh]" + Data(0x20, Ramp(32, 1)) + "\r\n"), std::string::npos);
  EXPECT_EQ(log.find("not read"), std::string::npos);
}

TEST(HexImage, FactoryFlowRefusesDataBeyond64KiBAndBadLines) {
  struct Case {
    std::string line;
    const char* words;
  };
  for (const Case& k : {Case{Linear(0x0001), "line 3: data at address 0x010010"},
                        Case{":0Z000000FF", "line 2: 'Z' at column 3"}}) {
    RunFixture f;
    TempDir d;
    f.v.MainUpload = false;
    f.flash_code = {Data(0, {1}), k.line, Data(0x10, {2}), End()};
    f.v.BinFileName = d.File("Reserved.BIN");
    CreateEmptyImage(f.v);
    try {
      ConvertHexToImage(f.v, f.FlashCodeSource());
      FAIL() << k.line;
    } catch (const InputError& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find("(MemoFlshCode), "), std::string::npos) << m;
      EXPECT_NE(m.find(k.words), std::string::npos) << m;
    }
  }
}

// Each edition converts the flash code image it carries.
TEST(HexImage, EachEditionConvertsItsOwnFlashCode) {
  for (const bool converter : {false, true}) {
    RunFixture f;
    TempDir d;
    f.v.MainUpload = false;
    f.v.ConverterEdition = converter;
    f.v.BinFileName = d.File("Reserved.BIN");
    CreateEmptyImage(f.v);
    // The test puts nothing into f.flash_code, so the lines are expected to be those of the
    // edition that ConverterEdition selects.
    ConvertHexToImage(f.v, f.FlashCodeSource());
    f.v.BinFile.Commit();
    const std::string bin = d.Read("Reserved.BIN");
    std::string expected(65536, static_cast<char>(0xFF));
    const auto& lines = converter ? firmware::FlashCodeConverterLines() : firmware::FlashCodeModemLines();
    for (const auto& [a, b] : testing::HexData(lines)) expected.at(a) = static_cast<char>(b);
    // Compared as a bool, because EXPECT_EQ would print both 64 KiB strings on a mismatch.
    EXPECT_TRUE(bin == expected) << (converter ? "converter" : "modem") << " edition";
  }
}

}  // namespace
}  // namespace tvu
