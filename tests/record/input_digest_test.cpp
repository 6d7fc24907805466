// The input's digest taken from the program's own reading of the file.
#include "record/input_digest.h"

#include <gtest/gtest.h>

#include <string>

#include "record/sha256.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::TempDir;

// A reading that is not in order from start to end gives no digest: the file is then read for it.
TEST(InputDigest, OnlyAnOrderedReadingToTheEndCounts) {
  TempDir dir;
  const std::string content(300000, 'x');
  dir.Write("in.bin", content);
  const std::string path = dir.File("in.bin");
  const std::string expected = FileSha256(path);
  char buf[4096];
  bool failed = false;
  {
    InputDigest digest(path);
    auto f = CurrentFileSystem().Open(path, OpenMode::Read);
    ASSERT_NE(f, nullptr);
    f->Read(buf, sizeof buf, failed);
    f->Close();
    EXPECT_FALSE(digest.taken_from_reads());  // not to the end
    auto g = CurrentFileSystem().Open(path, OpenMode::Read);
    g->Seek(1000);
    while (g->Read(buf, sizeof buf, failed) == sizeof buf) {
    }
    g->Close();
    EXPECT_FALSE(digest.taken_from_reads());  // not from the start
    EXPECT_EQ(digest.Digest(), expected);
  }
  {
    InputDigest digest(path);
    auto f = CurrentFileSystem().Open(path, OpenMode::Read);
    while (f->Read(buf, sizeof buf, failed) == sizeof buf) {
    }
    f->Close();
    EXPECT_TRUE(digest.taken_from_reads());
    EXPECT_EQ(digest.Digest(), expected);
  }
}

}  // namespace
}  // namespace tvu
