// The record file on POSIX systems: never a directory or through a symbolic link, a failed
// write reported, and a line the system writes only in part (the file size limit reached
// mid-line: a short write) taken back, so the file holds whole lines only.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>

#include "base/file_error.h"
#include "record/record_file.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

TEST(RecordFilePosix, ShortWriteIsTakenBackAndReported) {
  testing::TempDir dir;
  const std::string first = "{\"unit\":1}\n";
  dir.Write("units.jsonl", first);
  RecordFile file(dir.File("units.jsonl"));

  // Room for 20 more bytes: the next line is longer, so the write stops part way.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = first.size() + 20;
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool thrown = false;
  try {
    file.Append({{"unit", 2}, {"message", std::string(100, 'x')}});
  } catch (const FileError& e) {
    thrown = true;
    EXPECT_NE(std::string(e.what()).find("could not be written"), std::string::npos) << e.what();
  }
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_TRUE(thrown);
  EXPECT_EQ(dir.Read("units.jsonl"), first);
  // The file goes on taking whole lines.
  file.Append({{"unit", 3}});
  EXPECT_EQ(dir.Read("units.jsonl"), first + "{\"unit\":3}\n");
}

TEST(RecordFilePosix, DirectoryOrSymbolicLinkIsNotOpened) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  try {
    RecordFile file(dir.File("sub"));
    ADD_FAILURE() << "a directory was opened";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), dir.File("sub"));
    EXPECT_NE(std::string(e.what()).find("cannot be opened for the record"), std::string::npos) << e.what();
  }
  // A symbolic link is not followed: the record could land anywhere.
  std::filesystem::create_symlink(dir.File("elsewhere.jsonl"), dir.File("link.jsonl"));
  EXPECT_THROW(RecordFile(dir.File("link.jsonl")), FileError);
  EXPECT_FALSE(std::filesystem::exists(dir.File("elsewhere.jsonl")));
}

TEST(RecordFilePosix, WriteThatFailsIsReported) {
  RecordFile full("/dev/full");  // every write: no space left on the device
  try {
    full.Append({{"unit", 1}});
    ADD_FAILURE() << "the write did not fail";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("the record could not be written"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tvu
