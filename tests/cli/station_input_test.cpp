// The station's input: converted once, and its SHA-256 taken from that same reading.
#include "cli/station/station_input.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_file_system.h"
#include "record/sha256.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::TempDir;

// An Intel HEX file of `lines` data records of 16 bytes.
std::string HexFile(int lines) {
  std::string text;
  static const char* const kDigits = "0123456789ABCDEF";
  for (int i = 0; i < lines; ++i) {
    // The address has four hex digits, so `lines` must stay at or below 4096; the 3000 used here
    // end at address 0xBB7F.
    const int addr = i * 16;
    // The record checksum also covers the length byte and both address bytes; the type is 0 and
    // adds nothing. For i = 0 the data add up to 120, the sum is 136, and the record ends in 256 -
    // 136 = 0x78.
    int sum = 16 + (addr >> 8) + (addr & 0xFF);
    std::string data;
    for (int b = 0; b < 16; ++b) {
      const int v = (i + b) & 0xFF;
      sum += v;
      data += kDigits[v >> 4];
      data += kDigits[v & 15];
    }
    char line[64];
    std::snprintf(line, sizeof line, ":10%04X00%s%02X\r\n", addr, data.c_str(), (256 - (sum & 0xFF)) & 0xFF);
    text += line;
  }
  return text + ":00000001FF\r\n";
}

TEST(StationInput, TheInputIsReadOnceForItsConversionAndItsDigest) {
  TempDir dir;
  dir.Write("fw.h86", HexFile(3000));
  const std::string expected = FileSha256(dir.File("fw.h86"));
  CommonOptions common;
  common.program_path = "/nonexistent/tvuflash";
  common.data_dir = dir.path();
  TestFileSystem fs;
  StationInput input;
  {
    // The override covers just the conversion. The expected digest was taken before it, so that
    // reading is not in the count of one.
    FileSystemOverride watched(fs);
    input = PrepareStationInput(dir.File("fw.h86"), common, 38400);
  }
  ASSERT_FALSE(input.block_file.empty()) << input.error;
  EXPECT_EQ(input.input_sha256, expected);
  EXPECT_EQ(fs.Calls(FileOp::Open, "fw.h86"), 1);
}

}  // namespace
}  // namespace tvu
