// A signed input is flashed from the bytes that were checked: an input swapped after its
// signature was checked and before the conversion read it is refused, a digest taken before the
// check that differs refuses it too, and a good one keeps the digest of the bytes checked. The
// keys and signatures are made by minisign itself.
#include "cli/signature_rule.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/station/station_input.h"
#include "record/sha256.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::TempDir;

// Intel HEX of `lines` data records of 16 bytes; `seed` changes every data byte.
std::string HexFile(int lines, int seed) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    const int addr = i * 16;
    int sum = 16 + (addr >> 8) + (addr & 0xFF);
    std::string data;
    for (int b = 0; b < 16; ++b) {
      const int v = (i + b + seed) & 0xFF;
      sum += v;
      char byte[3];
      std::snprintf(byte, sizeof byte, "%02X", v);
      data += byte;
    }
    char line[64];
    std::snprintf(line, sizeof line, ":10%04X00%s%02X\r\n", addr, data.c_str(), (256 - (sum & 0xFF)) & 0xFF);
    text += line;
  }
  return text + ":00000001FF\r\n";
}

// Every opening of `path` after the first reaches `replacement`: an input swapped in between.
class SwappedAfterFirstOpen : public FileSystem {
 public:
  SwappedAfterFirstOpen(std::string path, std::string replacement)
      : path_(std::move(path)), replacement_(std::move(replacement)) {}
  std::unique_ptr<FileHandle> Open(const std::string& path, OpenMode mode) override {
    if (path == path_ && opens_++ > 0) return RealFileSystem().Open(replacement_, mode);
    return RealFileSystem().Open(path, mode);
  }
  std::unique_ptr<FileHandle> CreateTemporary(const std::string& beside, std::string& temp_path) override {
    return RealFileSystem().CreateTemporary(beside, temp_path);
  }
  bool Rename(const std::string& from, const std::string& to) override { return RealFileSystem().Rename(from, to); }
  bool Remove(const std::string& path) override { return RealFileSystem().Remove(path); }

 private:
  std::string path_, replacement_;
  int opens_ = 0;
};

class SignedInput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("fw.h86", HexFile(40, 0));
    dir.Write("other.h86", HexFile(40, 7));
    const std::string keys = "minisign -G -W -p '" + dir.File("line.pub") + "' -s '" + dir.File("line.key") + "'";
    const std::string sign = "minisign -S -s '" + dir.File("line.key") + "' -m '" + dir.File("fw.h86") + "'";
    ASSERT_EQ(std::system((keys + " > /dev/null 2>&1 && " + sign + " > /dev/null 2>&1").c_str()), 0)
        << "minisign is needed (scripts/install-deps.sh)";
    common.require_signature = dir.File("line.pub");
    common.program_path = "/nonexistent/tvuflash";
    common.data_dir = dir.path();
    record.input = dir.File("fw.h86");
  }
  TempDir dir;
  CommonOptions common;
  RecordSetup record;
};

TEST_F(SignedInput, IsConvertedFromTheBytesChecked) {
  ASSERT_EQ(SignatureRefusal(common, dir.File("fw.h86"), record), "");
  EXPECT_TRUE(record.signature_checked);
  EXPECT_EQ(record.input_sha256, FileSha256(dir.File("fw.h86")));
  const StationInput input = PrepareStationInput(dir.File("fw.h86"), common, 38400);
  ASSERT_FALSE(input.block_file.empty()) << input.error;
  EXPECT_EQ(ChangedSinceCheckedRefusal(record, input.input_sha256), "");
}

TEST_F(SignedInput, SwappedAfterItsCheckIsRefused) {
  SwappedAfterFirstOpen swapped(dir.File("fw.h86"), dir.File("other.h86"));
  FileSystemOverride over(swapped);
  ASSERT_EQ(SignatureRefusal(common, dir.File("fw.h86"), record), "");
  const StationInput input = PrepareStationInput(dir.File("fw.h86"), common, 38400);
  ASSERT_FALSE(input.block_file.empty()) << input.error;
  EXPECT_EQ(ChangedSinceCheckedRefusal(record, input.input_sha256),
            "the input " + dir.File("fw.h86") + " changed while it was checked: the bytes read are not the ones signed");
}

TEST_F(SignedInput, ChangedBetweenItsDigestAndItsCheckIsRefused) {
  record.input_sha256 = FileSha256(dir.File("other.h86"));
  EXPECT_NE(SignatureRefusal(common, dir.File("fw.h86"), record).find("changed while it was checked"), std::string::npos);
  EXPECT_FALSE(record.signature_checked);
}

}  // namespace
}  // namespace tvu
