// The upload block file built from an image: blocks only for records that are not erased, their
// address text and checksum, the trailer, BlockTotal and LastReply, and reading the trailer back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "image/block_file.h"
#include "image/block_file_check.h"
#include "engine/conversion_steps.h"
#include "image/hex_image.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::RunFixture;
using testing::TempDir;

// Writes `image` as the .BIN, opens it as the conversion does and builds the .TVU.
std::string Build(RunFixture& f, const TempDir& d, const std::string& image) {
  d.Write("IMG.BIN", image);
  f.v.BinFileName = d.File("IMG.BIN");
  f.v.BinFile.Assign(f.v.BinFileName);
  f.v.BinFile.Reset();
  // Whole records only: the division drops a partial record at the end.
  f.v.RecordCount = static_cast<std::int32_t>(image.size() / 128);
  f.v.BlockFileName = d.File("IMG.TVU");
  f.v.BlockFile.Assign(f.v.BlockFileName);
  f.v.BlockFile.Rewrite();
  BuildBlockFile(f.v);
  // BuildBlockFile closes the image but leaves the block file open at its end, so the caller has
  // to close it before the file is read back.
  EXPECT_FALSE(f.v.BinFile.IsOpen());
  EXPECT_TRUE(f.v.BlockFile.IsOpen());
  EXPECT_EQ(f.v.BlockFile.Pos(), f.v.BlockFile.Size());
  f.v.BlockFile.Close();
  return d.Read("IMG.TVU");
}

TEST(BlockFile, ErasedImagesGiveTheFourBytes0000) {
  // Both sizes are multiples of 65,536, so the sum of their FF bytes is 0 in 16 bits.
  for (std::size_t size : {std::size_t{4} << 20, std::size_t{64} << 10}) {
    const std::vector<std::uint8_t> image(size, 0xFF);
    std::string out;
    // The output arrives in pieces through the callback; appending them in order gives the file's
    // content.
    const BlockBuildResult r = BuildBlocks(image, [&out](const std::uint8_t* p, std::size_t n) {
      out.append(reinterpret_cast<const char*>(p), n);
    });
    EXPECT_EQ(out, "0000") << size;
    EXPECT_EQ(r.blocks, 0);
    EXPECT_EQ(r.checksum, 0);
  }
}

// An image only partly in memory: what its unfilled pages hold is never looked at, they are
// erased, in the blocks and in the image file alike.
TEST(BlockFile, PagesNotFilledAreErasedWhateverTheMemoryHolds) {
  ImageFill fill;
  ImageBytes image = UnfilledImage(kMainImageRecords, fill, true);
  std::fill(image.begin(), image.end(), std::uint8_t{0x00});  // junk where nothing was filled
  const std::uint8_t data[] = {1, 2, 3};
  fill.Prepare(image, 0x1FFF, 0x2002);  // across the second and third pages
  std::memcpy(image.data() + 0x1FFF, data, sizeof data);

  std::string out;
  const BlockBuildResult r = BuildBlocks(image, [&out](const std::uint8_t* p, std::size_t n) {
    out.append(reinterpret_cast<const char*>(p), n);
  }, &fill);
  std::vector<std::uint8_t> erased(4u << 20, 0xFF);
  std::memcpy(erased.data() + 0x1FFF, data, sizeof data);
  std::string expected;
  const BlockBuildResult e = BuildBlocks(erased, [&expected](const std::uint8_t* p, std::size_t n) {
    expected.append(reinterpret_cast<const char*>(p), n);
  });
  EXPECT_EQ(r.blocks, 2);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(r.checksum, e.checksum);
  EXPECT_EQ(r.last_record, e.last_record);

  TempDir d;
  ByteFile bin;
  bin.Assign(d.File("IMG.BIN"));
  bin.RewriteOutput();
  StoreImage(bin, image, nullptr, &fill);
  bin.Commit();
  EXPECT_TRUE(d.Read("IMG.BIN") == std::string(erased.begin(), erased.end()));
}

TEST(BlockFile, OneZeroByteAt0x80GivesOne139ByteFile) {
  RunFixture f;
  TempDir d;
  std::string image(4u << 20, '\xFF');
  image[0x80] = '\0';
  const std::string tvu = Build(f, d, image);
  ASSERT_EQ(tvu.size(), 139u);
  EXPECT_EQ(tvu.substr(0, 6), "000080");
  EXPECT_EQ(tvu[6], '\0');
  EXPECT_EQ(tvu.substr(7, 127), std::string(127, '\xFF'));
  // The digits 000080 sum to 296 and the data to 127 x 255 = 32,385; together 32,681, whose low
  // byte is A9.
  EXPECT_EQ(static_cast<std::uint8_t>(tvu[134]), 0xA9);
  // An erased image sums to 0 in 16 bits, and one FF made 00 takes 255 away: 65,536 - 255 =
  // 0xFF01.
  EXPECT_EQ(tvu.substr(135), "FF01");
  EXPECT_EQ(f.v.BlockTotal, 1);
  EXPECT_EQ(f.v.LastReply.str(), "FF01");
}

TEST(BlockFile, SeparatedRecordsGiveConsecutiveBlocksWithTheirAddresses) {
  RunFixture f;
  TempDir d;
  std::string image(64u << 10, '\xFF');
  image[0x05] = 0x11;         // record 0
  // 0x3FF / 128 is 7, and record 7 starts at 7 x 0x80 = 0x380, the address expected below.
  image[0x3FF] = 0x22;        // record 7
  image[0xFFFF] = 0x33;       // the last record: 00FF80
  const std::string tvu = Build(f, d, image);
  ASSERT_EQ(tvu.size(), 3 * 135u + 4);
  EXPECT_EQ(tvu.substr(0, 6), "000000");
  EXPECT_EQ(tvu.substr(135, 6), "000380");
  EXPECT_EQ(tvu.substr(270, 6), "00FF80");
  EXPECT_EQ(tvu.substr(135 + 6, 128), image.substr(0x380, 128));
  EXPECT_EQ(f.v.BlockTotal, 3);
  // Image sum: 65533 bytes of FF plus 11, 22, 33.
  const unsigned sum = (65533u * 0xFF + 0x11 + 0x22 + 0x33) & 0xFFFF;
  // Four digits and the terminating zero.
  char want[5];
  std::snprintf(want, sizeof want, "%04X", sum);
  EXPECT_EQ(tvu.substr(405), want);
  EXPECT_EQ(f.v.LastReply.str(), want);
}

TEST(BlockFile, FullImageGives32768BlocksUpTo3FFF80) {
  RunFixture f;
  TempDir d;
  std::string image(4u << 20, '\0');
  // Neighbouring bytes always differ, so no record is all FF and none is left out.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 + (i >> 12));
  const std::string tvu = Build(f, d, image);
  EXPECT_EQ(f.v.BlockTotal, 32768);
  ASSERT_EQ(tvu.size(), 32768u * 135 + 4);
  // The last block has index 32,767, and 32,767 x 128 is 0x3FFF80.
  EXPECT_EQ(tvu.substr(32767 * 135, 6), "3FFF80");
  const BlockFileReport r = CheckBlockFile({reinterpret_cast<const std::uint8_t*>(tvu.data()), tvu.size()});
  EXPECT_TRUE(r.sound) << r.reason;
  EXPECT_EQ(r.trailer, f.v.LastReply.str());
  // Every block touches the next, so they join into a single range.
  EXPECT_EQ(r.ranges.size(), 1u);
}

TEST(BlockFile, ABinShorterThanTheImageReadsAsErasedPastItsEnd) {
  RunFixture f;
  TempDir d;
  std::string bin(300, '\x5A');
  const std::string tvu = Build(f, d, bin);  // RecordCount 2 from the size; the test sets 32768 below
  // 300 / 128 gives 2 records, so the last 44 bytes stay unread in this first build.
  EXPECT_EQ(f.v.BlockTotal, 2);

  RunFixture g;
  d.Write("S.BIN", bin);
  g.v.BinFile.Assign(d.File("S.BIN"));
  g.v.BinFile.Reset();
  // Asks for far more records than the file has. The partly filled third record becomes a block,
  // and those wholly past the end read as FF and give none.
  g.v.RecordCount = 32768;
  g.v.BlockFile.Assign(d.File("S.TVU"));
  g.v.BlockFile.Rewrite();
  BuildBlockFile(g.v);
  g.v.BlockFile.Close();
  const std::string s = d.Read("S.TVU");
  ASSERT_EQ(g.v.BlockTotal, 3);  // 300 bytes: records 0, 1 and the first 44 bytes of record 2
  EXPECT_EQ(s.substr(270, 6), "000100");
  // Records 0 and 1 take 256 of the 300 bytes; the other 44 are followed by 84 of FF to fill the
  // record.
  EXPECT_EQ(s.substr(270 + 6, 128), std::string(44, '\x5A') + std::string(84, '\xFF'));
}

TEST(BlockFile, ReadFileChecksumAfterTheLastBlockGivesTheTrailer) {
  RunFixture f;
  TempDir d;
  std::string image(64u << 10, '\xFF');
  image[0x1234] = 0x01;
  Build(f, d, image);
  f.v.BlockFile.Reset();
  // The image has one record that is not erased, so the trailer starts right behind one block of
  // 135 bytes. ReadFileChecksum reads from the current position.
  f.v.BlockFile.Seek(135);
  ReadFileChecksum(f.v);
  EXPECT_EQ(f.v.FileChecksum.str(), f.v.LastReply.str());
  EXPECT_EQ(f.v.FileChecksum.size(), 4u);
}

TEST(BlockFile, BlockChecksumAndCharCode) {
  RunVars v;
  // Only the first 134 bytes are summed. Setting the last byte apart from the rest shows that it
  // is left out.
  for (std::size_t i = 0; i < 135; ++i) v.BlockBuffer[i] = 0xFF;
  v.BlockBuffer[134] = 0x00;  // not part of the sum
  EXPECT_EQ(BlockChecksum(v), (134u * 0xFF) & 0xFF);
  v.BlockBuffer.fill(0);
  v.BlockBuffer[0] = 200;
  v.BlockBuffer[133] = 100;
  // The sum wraps at a byte: 200 + 100 = 300, and 300 - 256 = 44.
  EXPECT_EQ(BlockChecksum(v), 44);
  EXPECT_EQ(CharCode("A"), 65);
  // The code is unsigned: where char is signed, FF taken directly would be -1.
  EXPECT_EQ(CharCode("\xFF"), 255);
  // The length is given because a view made from the literal alone would stop at the zero and be
  // empty.
  EXPECT_EQ(CharCode(std::string_view("\0", 1)), 0);
}

}  // namespace
}  // namespace tvu
