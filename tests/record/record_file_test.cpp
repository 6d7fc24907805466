// The record file: appended one whole line per unit, never through a symbolic link; a file
// that cannot be opened fails before any unit, a write that fails is reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/file_error.h"
#include "record/record_file.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

TEST(RecordFile, AppendsOneLinePerRecordAfterWhatIsThere) {
  testing::TempDir dir;
  dir.Write("units.jsonl", "{\"unit\":0}\n");
  {
    RecordFile file(dir.File("units.jsonl"));
    file.Append({{"unit", 1}, {"message", "two\nlines"}});
    file.Append({{"unit", 2}});
  }
  RecordFile again(dir.File("units.jsonl"));
  again.Append({{"unit", 3}});
  EXPECT_EQ(dir.Read("units.jsonl"),
            "{\"unit\":0}\n{\"unit\":1,\"message\":\"two\\nlines\"}\n{\"unit\":2}\n{\"unit\":3}\n");
}

TEST(RecordFile, FileThatCannotBeOpenedFailsAtOnceNamingIt) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  for (const std::string& path : {dir.File("no-dir/units.jsonl"), dir.File("sub")}) {
    try {
      RecordFile file(path);
      ADD_FAILURE() << path << " was opened";
    } catch (const FileError& e) {
      EXPECT_EQ(e.path(), path);
      EXPECT_NE(std::string(e.what()).find("cannot be opened for the record"), std::string::npos) << e.what();
    }
  }
  // A symbolic link is not followed: the record could land anywhere.
  std::filesystem::create_symlink(dir.File("elsewhere.jsonl"), dir.File("link.jsonl"));
  EXPECT_THROW(RecordFile(dir.File("link.jsonl")), FileError);
  EXPECT_FALSE(std::filesystem::exists(dir.File("elsewhere.jsonl")));
}

TEST(RecordFile, WriteThatFailsIsReported) {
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
