// Input names that only a POSIX system makes: a named pipe, devices, and a path longer than the
// system takes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "cli/input_check.h"

namespace tvu::testing {
namespace {

TEST(InputCheckPosix, APipeADeviceAndAPathTooLongAreNamedForWhatTheyAre) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tvu-input-check-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ASSERT_EQ(::mkfifo((dir / "pipe.h86").c_str(), 0600), 0);
  const std::string too_long = (dir / std::string(5000, 'x')).string() + ".h86";

  EXPECT_EQ(InputFileProblem((dir / "pipe.h86").string()), "is a named pipe (FIFO), not a file");
  EXPECT_EQ(InputFileProblem("/dev/null"), "is a character device, not a file");
  EXPECT_EQ(InputFileProblem("/dev/zero"), "is a character device, not a file");
  EXPECT_NE(InputFileProblem(too_long).find("too long"), std::string::npos) << InputFileProblem(too_long);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tvu::testing
