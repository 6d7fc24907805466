// Block transmission: the next block from the file, resends of the same bytes, progress texts,
// and the three capture lines of a block.
#include <gtest/gtest.h>

#include <string>

#include "base/file_error.h"
#include "link/blocks.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::RunFixture;
using testing::TempDir;

// Sends a small prepared upload file block by block and compares the bytes on the line with those
// in the file. A block is 6 address characters, 128 data bytes and one checksum byte, 135 in
// total. SendNextBlock reads a block, sends it and counts it; WriteBlock sends the block last read
// again. The checksum is handed in, not calculated, so the tests show that it is forwarded as
// stored.
std::string Block(const std::string& address, std::uint8_t fill, std::uint8_t checksum) {
  std::string b = address + std::string(128, static_cast<char>(fill));
  b.push_back(static_cast<char>(checksum));
  return b;
}

class Blocks : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two whole blocks and a 4-byte tail, too short for a third, so the third read must fail.
    dir.Write("up.tvu", Block("000000", 0x11, 0x5A) + Block("000080", 0x22, 0x33) + "ABCD");
    f.OpenPort();
    f.v.BlockFile.Assign(dir.File("up.tvu"));
    f.v.BlockFile.Reset();
    f.v.BlockTotal = 2;
  }
  TempDir dir;
  RunFixture f;
};

TEST_F(Blocks, EachBlockGoesOutInTurnAndIsCounted) {
  f.v.RxText = "SEND BLOCK\r";
  SendNextBlock(f.c);
  EXPECT_EQ(f.TakeWritten(), Block("000000", 0x11, 0x5A));
  EXPECT_TRUE(f.v.RxText.empty());
  EXPECT_EQ(f.v.BlockNumber, 1);

  SendNextBlock(f.c);
  EXPECT_EQ(f.TakeWritten(), Block("000080", 0x22, 0x33));
  EXPECT_EQ(f.v.BlockNumber, 2);
}

TEST_F(Blocks, ResendSendsTheSameBytesAndChangesNoCounter) {
  SendNextBlock(f.c);
  // Drops the first sending, so that the comparison below sees the two resends alone.
  f.TakeWritten();
  WriteBlock(f.c);
  WriteBlock(f.c);
  EXPECT_EQ(f.TakeWritten(), Block("000000", 0x11, 0x5A) + Block("000000", 0x11, 0x5A));
  EXPECT_EQ(f.v.BlockNumber, 1);
}

TEST_F(Blocks, ReadingPastTheEndIsAFileError) {
  SendNextBlock(f.c);
  SendNextBlock(f.c);
  EXPECT_THROW(SendNextBlock(f.c), FileError);  // only the 4-byte trailer is left
}

TEST_F(Blocks, CaptureLogsAddressChecksumAndDataOfEachSend) {
  TempDir log_dir;
  f.capture.ToggleCapture(log_dir.path());
  SendNextBlock(f.c);
  WriteBlock(f.c);  // a resend logs the block again
  // The log is closed before it is read back, and before log_dir goes out of scope.
  f.capture.CloseCapture();
  const std::string log = log_dir.Read("Capture.txt");
  const std::string t = f.clock.TimeText();
  const std::string info = t + "[info  ]  addr 000000  cksm 5A\r\n";
  // The 128 data bytes of 0x11 make 256 hexadecimal digits, split into two lines of 128 digits.
  // The labels therefore count digits: the first line holds 64 bytes.
  const std::string lo = t + "[B0-128]" + std::string(128, '1') + "\r\n";
  const std::string hi = t + "[B128+ ]" + std::string(128, '1') + "\r\n";
  EXPECT_EQ(log, "[start]\r\n" + info + lo + hi + info + lo + hi);
}

TEST_F(Blocks, CaptureOffWritesNoLog) {
  TempDir log_dir;
  SendNextBlock(f.c);
  EXPECT_FALSE(FileExists(log_dir.File("Capture.txt")));
  EXPECT_EQ(f.TakeWritten().size(), 135u);
}

}  // namespace
}  // namespace tvu
