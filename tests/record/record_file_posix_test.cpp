// A line the system writes only in part (the file size limit reached mid-line: a short write)
// is taken back, so the file holds whole lines only, and the failure is reported.
#include <gtest/gtest.h>

#include <csignal>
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

}  // namespace
}  // namespace tvu
