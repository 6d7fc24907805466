// The built-in flash code image as the factory run converts it: a 64 KiB image with exactly the
// image's four address ranges written, and the reserved block file made from it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "firmware/unit_images.h"
#include "image/block_file.h"
#include "engine/conversion_steps.h"
#include "tests/support/hex_expect.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::RunFixture;
using testing::TempDir;

struct Range {
  unsigned first, last;
};
const std::vector<Range> kFlashCodeRanges = {
    {0x0000, 0x030F}, {0x0400, 0x145F}, {0x8000, 0x811F}, {0x8200, 0x830F}};

bool InRanges(unsigned a) {
  for (const Range& r : kFlashCodeRanges) {
    if (a >= r.first && a <= r.last) return true;
  }
  return false;
}

TEST(FlashCodeImage, ConvertsToItsFourAddressRangesAndNothingElse) {
  TempDir dir;
  RunFixture f;
  f.v.MainUpload = false;
  f.flash_code = firmware::FlashCodeModemLines();
  f.v.BinFileName = dir.File("Reserved.BIN");
  f.v.BlockFileName = dir.File("Reserved.TVU");
  CreateEmptyImage(f.v);
  ConvertHexToImage(f.v, f.FlashCodeSource());
  f.v.BlockFile.Assign(f.v.BlockFileName);
  f.v.BlockFile.Rewrite();
  BuildBlockFile(f.v);
  f.v.BlockFile.Close();

  const std::string bin = dir.Read("Reserved.BIN");
  ASSERT_EQ(bin.size(), 65536u);
  std::vector<int> expected(65536, -1);
  for (const auto& [a, b] : testing::HexData(f.flash_code)) expected.at(a) = b;
  int written = 0, off_range_written = 0, range_bytes = 0;
  for (unsigned a = 0; a < 65536; ++a) {
    const auto got = static_cast<std::uint8_t>(bin[a]);
    if (expected[a] >= 0) {
      ++written;
      if (!InRanges(a)) ++off_range_written;
      EXPECT_EQ(got, expected[a]) << "at " << std::hex << a;
    } else {
      EXPECT_EQ(got, 0xFF) << "an unwritten byte is not erased at " << std::hex << a;
    }
    if (InRanges(a)) ++range_bytes;
  }
  // The records cover exactly the four ranges: as many bytes as the ranges hold, none outside.
  EXPECT_EQ(off_range_written, 0);
  EXPECT_EQ(written, range_bytes);
  EXPECT_EQ(written, 5536);

  // One block for each 128-byte record that is not all erased, then the trailer.
  int records = 0;
  unsigned sum = 0;
  for (unsigned r = 0; r < 512; ++r) {
    bool erased = true;
    for (unsigned i = 0; i < 128; ++i) erased = erased && static_cast<std::uint8_t>(bin[r * 128 + i]) == 0xFF;
    if (!erased) ++records;
  }
  for (const char ch : bin) sum += static_cast<std::uint8_t>(ch);
  char trailer[5];
  std::snprintf(trailer, sizeof trailer, "%04X", sum & 0xFFFF);
  EXPECT_EQ(f.v.BlockTotal, records);
  EXPECT_EQ(f.v.LastReply, trailer);
  const std::string tvu = dir.Read("Reserved.TVU");
  EXPECT_EQ(tvu.size(), static_cast<std::size_t>(records) * 135 + 4);
  EXPECT_EQ(tvu.substr(tvu.size() - 4), trailer);
}

}  // namespace
}  // namespace tvu
