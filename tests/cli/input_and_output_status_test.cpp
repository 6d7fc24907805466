// What the command line says and returns for an input it cannot take and for an output it cannot
// write: a name that is no readable file is refused (2) with the reason; a conversion whose output
// fails while it is written (a full disk) fails (1), like any run that ended in a failure; a
// refused input stays 2 (an output found unwritable before the start: cli/output_dir_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include "tests/support/test_file_system.h"
#include "cli/commands.h"
#include "cli/input_check.h"
#include "tests/support/env_guard.h"

namespace tvu::testing {
namespace {

namespace fs = std::filesystem;

class CommandFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tvu-cli-files-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    env_.Set("XDG_CONFIG_HOME", (dir_ / "config").string());
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  ConvertOptions Convert(const std::string& input) {
    ConvertOptions o;
    o.input = input;
    o.common.data_dir = (dir_ / "data").string();
    return o;
  }

  fs::path dir_;
  EnvGuard env_;
};

// Two 16-byte records and the end record: one block.
const char* const kSmallHex =
    ":10000000000102030405060708090A0B0C0D0E0F78\r\n"
    ":10001000101112131415161718191A1B1C1D1E1F68\r\n"
    ":00000001FF\r\n";

TEST_F(CommandFiles, InputsThatAreNoReadableFileAreNamedForWhatTheyAre) {
  fs::create_directories(dir_ / "adir.h86");
  const std::string file = Write("fw.h86", kSmallHex);

  EXPECT_EQ(InputFileProblem(file), "");
  EXPECT_EQ(InputFileProblem((dir_ / "missing.h86").string()), "no such file");
  EXPECT_EQ(InputFileProblem((dir_ / "adir.h86").string()), "is a directory, not a file");
}

TEST_F(CommandFiles, ConvertReturnsOneWhenAnOutputCannotBeWrittenAndTwoForARefusal) {
  const std::string good = Write("fw.h86", kSmallHex);
  EXPECT_EQ(RunConvertCommand(Convert(good)), kExitOk);

  {
    // A block file that comes out as the one in place is not written again: none there now.
    fs::remove(dir_ / "fw.TVU");
    TestFileSystem failing;
    failing.FailOn(FileOp::Write, ".TVU", 1, ENOSPC);
    FileSystemOverride use(failing);
    EXPECT_EQ(RunConvertCommand(Convert(good)), kExitRunFailed);
    EXPECT_EQ(failing.failures(), 1);
  }

  const std::string cut = Write("cut.h86", ":10000000000102030405060708090A0B0C0D0E0F78\r\n");
  EXPECT_EQ(RunConvertCommand(Convert(cut)), kExitUsage);
  EXPECT_EQ(RunConvertCommand(Convert((dir_ / "missing.h86").string())), kExitUsage);
}

TEST_F(CommandFiles, InfoComparesTheTrailerAsANumber) {
  const std::string good = Write("fw.h86", kSmallHex);
  ASSERT_EQ(RunConvertCommand(Convert(good)), kExitOk);
  const fs::path tvu = dir_ / "fw.TVU";
  std::string bytes;
  {
    std::ifstream in(tvu, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GE(bytes.size(), 4u);
  for (std::size_t i = bytes.size() - 4; i < bytes.size(); ++i) bytes[i] = static_cast<char>(std::tolower(bytes[i]));
  const std::string lower = Write("lower.tvu", bytes);

  ::testing::internal::CaptureStdout();
  const int rc = RunInfoCommand(lower);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(rc, kExitOk);
  EXPECT_NE(out.find("(matches the trailer)"), std::string::npos) << out;
}

// A file that is no block file (a HEX file given to info) gets no upload times: its "blocks" are
// only its length over 135.
TEST_F(CommandFiles, InfoGivesTimesOnlyForABlockFile) {
  const std::string hex = Write("fw.h86", kSmallHex);
  ASSERT_EQ(RunConvertCommand(Convert(hex)), kExitOk);
  for (const auto& [path, rc_wanted, times] :
       {std::tuple{hex, kExitUsage, false}, std::tuple{(dir_ / "fw.TVU").string(), kExitOk, true}}) {
    ::testing::internal::CaptureStdout();
    const int rc = RunInfoCommand(path);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, rc_wanted) << path;
    EXPECT_EQ(out.find("Upload time at 38400 baud") != std::string::npos, times) << out;
    EXPECT_EQ(out.find("Expected time") != std::string::npos, times) << out;
  }
}

}  // namespace
}  // namespace tvu::testing
