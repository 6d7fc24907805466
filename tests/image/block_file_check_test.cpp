// The check of a chosen upload block file: length, block addresses (hexadecimal, aligned,
// ascending, inside 4 MiB), block checksums and the trailer, each fault naming its block.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "image/block_file_check.h"
#include "tests/support/run_fixture.h"
#include "tests/support/upload_block.h"

namespace tvu {
namespace {

// A block takes 135 bytes: six address digits, 128 data bytes, here all equal to fill, and one
// checksum byte. Block n, counted from 0, therefore starts at 135 x n, which the offsets in the
// faults below rely on.
std::string Block(std::uint32_t address, std::uint8_t fill, bool lower = false) {
  return testing::UploadBlock(address, fill, lower);
}

// Sets block n's checksum right again after a change.
void Reseal(std::string& f, std::size_t n) { testing::ResealBlock(f, n); }

// Three blocks and the checksum of the 4 MiB image they make (the rest erased).
std::string ThreeBlocks() { return Block(0x000000, 1) + Block(0x000080, 2) + Block(0x010000, 3) + "8480"; }

// Passes a view of the string's own bytes with an explicit length, so zero bytes in the data do
// not end it.
BlockFileReport Check(const std::string& s) {
  return CheckBlockFile({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
}

TEST(BlockFileCheck, SoundFileIsDescribed) {
  const BlockFileReport r = Check(ThreeBlocks());
  EXPECT_TRUE(r.sound) << r.reason;
  EXPECT_EQ(r.blocks, 3);
  EXPECT_EQ(r.trailer, "8480");
  ASSERT_EQ(r.ranges.size(), 2u);
  EXPECT_EQ(r.ranges[0].begin, 0u);
  // The end is exclusive. The blocks at 0x00 and 0x80 touch and form one range up to 0x100; the
  // third stands alone.
  EXPECT_EQ(r.ranges[0].end, 0x100u);
  EXPECT_EQ(r.ranges[1].begin, 0x10000u);
  // Only data bytes count here, not addresses, checksums or erased flash: 128 x (1 + 2 + 3).
  EXPECT_EQ(r.data_sum, 128u * 6);
}

TEST(BlockFileCheck, LowerCaseHexAndTheEmptyFileAreSound) {
  // The last block the flash can hold: 0x3FFF80 + 0x80 is exactly 4 MiB. Turning 128 bytes of FF
  // into 09 lowers the sum by 128 x 246 = 31,488, and 65,536 - 31,488 is 0x8500.
  EXPECT_TRUE(Check(Block(0x3FFF80, 9, true) + "8500").sound);
  EXPECT_TRUE(Check(Block(0x3FFF80, 0xA9, true) + "d500").sound);  // a lower-case trailer
  // No blocks is a valid length: 135 x 0 + 4.
  const BlockFileReport r = Check("0000");
  EXPECT_TRUE(r.sound);
  EXPECT_EQ(r.blocks, 0);
  EXPECT_EQ(r.image_checksum, 0x0000);  // 4 MiB of FF sums to a multiple of 65,536
}

struct Fault {
  const char* name;
  std::function<void(std::string&)> spoil;
  // Counted from 1 as in the message; 0 means the fault belongs to the file as a whole.
  std::int32_t block;
  const char* words;
};
// GoogleTest finds this by argument lookup and prints the name; otherwise it would dump the bytes
// of the struct.
void PrintTo(const Fault& c, std::ostream* os) { *os << c.name; }

class BlockFileFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(BlockFileFaults, AreRefusedNamingTheBlock) {
  std::string f = ThreeBlocks();
  // Each case starts from a sound file, so what spoil does is the only cause of the refusal.
  GetParam().spoil(f);
  const BlockFileReport r = Check(f);
  EXPECT_FALSE(r.sound);
  EXPECT_EQ(r.fault_block, GetParam().block);
  EXPECT_NE(r.reason.find(GetParam().words), std::string::npos) << r.reason;
  if (GetParam().block > 0) {
    // rfind from position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(r.reason.rfind("block " + std::to_string(GetParam().block) + ": ", 0), 0u) << r.reason;
  }
}

// The numbers can be worked out. Block 3 sums its digits 010000 to 0x121 and its data to 0x180,
// together 0x2A1, so A1; one 03 made 04 gives A2. Without block 2 the image has 256 written bytes:
// 65,536 - 65,280 + 128 x (1 + 3) = 768, or 0300.
INSTANTIATE_TEST_SUITE_P(
    Faults, BlockFileFaults,
    ::testing::Values(
        Fault{"OneByteTooMany", [](std::string& f) { f += 'x'; }, 0, "410 bytes long, not 135 x N + 4"},
        Fault{"TrailerMissing", [](std::string& f) { f.resize(405); }, 0, "405 bytes long"},
        Fault{"TooShortForATrailer", [](std::string& f) { f = "00"; }, 0, "2 bytes long"},
        Fault{"AddressNotHex",
              [](std::string& f) {
                f[135 + 3] = 'G';
                // Resealing leaves the address as the block's only fault. The index counts from 0,
                // so 1 is the block reported as 2.
                Reseal(f, 1);
              },
              2, "\"000G80\" is not six hexadecimal digits"},
        Fault{"AddressNotAligned",
              [](std::string& f) {
                f.replace(135, 6, "000081");
                Reseal(f, 1);
              },
              2, "000081 is not on a 128-byte boundary"},
        Fault{"AddressRepeated",
              [](std::string& f) {
                // An equal address is refused like a lower one: the order is strictly ascending.
                f.replace(135, 6, "000000");
                Reseal(f, 1);
              },
              2, "000000 does not follow 000000"},
        Fault{"AddressDescending",
              [](std::string& f) {
                f.replace(270, 6, "000000");
                Reseal(f, 2);
              },
              3, "does not follow 000080"},
        Fault{"AddressBeyond4MiB",
              [](std::string& f) {
                // 0x400000 is the first address past the flash, and it is aligned and ascending,
                // so only the range rule can refuse it.
                f.replace(270, 6, "400000");
                Reseal(f, 2);
              },
              3, "400000 lies beyond the 4 MiB flash"},
        Fault{"DataByteChanged", [](std::string& f) { f[270 + 50] = 0x04; }, 3, "block checksum is A1, expected A2"},
        Fault{"ChecksumByteChanged", [](std::string& f) { f[134] ^= 1; }, 1, "block checksum"},
        Fault{"TrailerNotHex", [](std::string& f) { f.replace(405, 4, "12G4"); }, 0, "trailer \"12G4\" is not four"},
        // Sound blocks, but not the blocks the trailer was made for: refused as damaged.
        Fault{"TrailerNotTheBlocksChecksum", [](std::string& f) { f.replace(405, 4, "ABCD"); }, 0,
              "damaged: the trailer holds the checksum ABCD, the blocks give 8480"},
        Fault{"BlockLeftOut", [](std::string& f) { f.erase(135, 135); }, 0,
              "damaged: the trailer holds the checksum 8480, the blocks give 0300"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlockFileCheck, MoreBlocksThanTheFlashHoldsAreRefusedByLength) {
  testing::TempDir d;
  std::string big;
  // 32,768 blocks of 128 bytes fill 4 MiB. The remainder brings the extra block back to address 0,
  // which would also be a fault, but the reason must be the count.
  for (std::uint32_t i = 0; i < 32769; ++i) big += Block(i * 128 % (4u << 20), 0);
  big += "0000";
  d.Write("BIG.TVU", big);
  const BlockFileReport r = InspectBlockFile(d.File("BIG.TVU"));
  EXPECT_FALSE(r.sound);
  EXPECT_NE(r.reason.find("32769 blocks are more than"), std::string::npos) << r.reason;
}

TEST(BlockFileCheck, InspectReadsTheFileAndRefusalNamesIt) {
  testing::TempDir d;
  std::string f = ThreeBlocks();
  // Changes the first data byte of the third block from 03 to 13 without resealing, so its
  // checksum no longer fits.
  f[270 + 6] ^= 0x10;
  d.Write("X.TVU", f);
  const BlockFileReport r = InspectBlockFile(d.File("X.TVU"));
  EXPECT_FALSE(r.sound);
  EXPECT_EQ(r.fault_block, 3);
  // The refusal must begin with the path and go straight on to the block's own reason.
  EXPECT_EQ(BlockFileRefusal(d.File("X.TVU"), r).rfind(d.File("X.TVU") + ": not a valid upload block file: block 3: ", 0), 0u);
  const std::string text = DescribeBlockFile(d.File("X.TVU"), r);
  EXPECT_NE(text.find("Sound: no: block 3"), std::string::npos) << text;
}

}  // namespace
}  // namespace tvu
