// What a report refuses to read on POSIX systems: a device that never ends, a named pipe that
// would hold the open until a writer came, a folder; each named with what it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "base/file_error.h"
#include "report/record_files.h"
#include "report/report_records.h"

namespace tvu::report {
namespace {

// The message of the FileError that reading `path` throws; empty when none is thrown.
std::string Refusal(const std::string& path) {
  try {
    ReadRecordFiles({path}, {});
  } catch (const FileError& e) {
    return e.what();
  }
  return {};
}

TEST(RecordInput, ADeviceANamedPipeOrAFolderIsRefusedBeforeAByteIsRead) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("tvu-record-input-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string fifo = (dir / "units.jsonl").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // /dev/zero was read for ever, and the named pipe with no writer held the open.
  const std::pair<std::string, const char*> cases[] = {{"/dev/zero", "is a character device, not a record file"},
                                                       {fifo, "is a named pipe (FIFO), not a record file"},
                                                       {dir.string(), "is a folder, not a record file"}};
  for (const auto& [path, why] : cases) EXPECT_NE(Refusal(path).find(path + ": " + why), std::string::npos) << path;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tvu::report
