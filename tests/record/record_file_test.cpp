// The record file: appended one whole line per unit; a file that cannot be opened fails before
// any unit.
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
  const std::string path = dir.File("no-dir/units.jsonl");
  try {
    RecordFile file(path);
    ADD_FAILURE() << path << " was opened";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), path);
    EXPECT_NE(std::string(e.what()).find("cannot be opened for the record"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tvu
