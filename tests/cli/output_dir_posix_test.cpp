// -o DIR in folders other users share: a folder all may write in, sticky or not, and (as root,
// giving them to nobody) a link another user planted and a folder of another user's are refused
// before anything is converted, and nothing is written where they lead.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/output_dir.h"
#include "tests/support/run_fixture.h"

namespace tvu::testing {
namespace {

namespace fs = std::filesystem;

std::optional<uid_t> Nobody() {
  if (geteuid() != 0) return std::nullopt;
  const passwd* pw = getpwnam("nobody");
  if (pw == nullptr) return std::nullopt;
  return pw->pw_uid;
}

class SharedOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    d_.Write("fw.h86",
             ":10000000000102030405060708090A0B0C0D0E0F78\r\n"
             ":00000001FF\r\n");
    o_.input = d_.File("fw.h86");
    o_.common.data_dir = d_.File("data");
  }
  // Converts with -o `dir`: the status, and the refusal ChooseOutputDir gives.
  int Convert(const std::string& dir, std::string& error) {
    error = ChooseOutputDir(o_.input, dir, d_.File("data/")).error;
    o_.common.output_dir = dir;
    return RunConvertCommand(o_);
  }
  bool NothingConverted(const std::string& dir) const {
    return !fs::exists(dir + "/fw.TVU") && !fs::exists(dir + "/fw.BIN") && !fs::exists(d_.File("fw.TVU"));
  }
  TempDir d_;
  ConvertOptions o_;
};

TEST_F(SharedOutput, AFolderAllMayWriteInIsRefusedStickyOrNot) {
  for (const mode_t mode : {0777, 01777}) {
    SCOPED_TRACE(mode);
    const std::string dir = d_.File("shared" + std::to_string(mode));
    fs::create_directory(dir);
    ASSERT_EQ(::chmod(dir.c_str(), mode), 0);
    std::string error;
    EXPECT_EQ(Convert(dir, error), kExitUsage);
    EXPECT_NE(error.find(dir + ": other users may write in this folder"), std::string::npos) << error;
    EXPECT_NE(error.find("(--output-dir)"), std::string::npos) << error;
    EXPECT_TRUE(NothingConverted(dir));
  }
  // One to be made in a folder all may write in without the sticky bit is not made.
  const std::string open = d_.File("open");
  fs::create_directory(open);
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
  std::string error;
  EXPECT_EQ(Convert(open + "/new", error), kExitUsage);
  EXPECT_FALSE(fs::exists(open + "/new"));
  // Made in a sticky one, it is the user's own, and the files go there.
  const std::string sticky = d_.File("sticky");
  fs::create_directory(sticky);
  ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
  EXPECT_EQ(Convert(sticky + "/new", error), kExitOk) << error;
  EXPECT_TRUE(fs::exists(sticky + "/new/fw.TVU"));
}

TEST_F(SharedOutput, ALinkAnotherUserPlantedAndAFolderOfAnotherUsersAreRefused) {
  const auto nobody = Nobody();
  if (!nobody) GTEST_SKIP() << "needs root to give a link and a folder to nobody";
  // The link leads into a folder only root may enter: the program, run as root, could write there.
  const std::string secret = d_.File("root-only");
  fs::create_directory(secret);
  ASSERT_EQ(::chmod(secret.c_str(), 0700), 0);
  const std::string shared = d_.File("tmp");
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  fs::create_directory_symlink(secret, shared + "/out");
  ASSERT_EQ(::lchown((shared + "/out").c_str(), *nobody, static_cast<gid_t>(-1)), 0);
  std::string error;
  EXPECT_EQ(Convert(shared + "/out", error), kExitUsage);
  EXPECT_NE(error.find("symbolic link of another user's (nobody)"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_empty(secret));
  // A folder another user owns, readable by all, writable by that user alone.
  const std::string theirs = d_.File("theirs");
  fs::create_directory(theirs);
  ASSERT_EQ(::chown(theirs.c_str(), *nobody, static_cast<gid_t>(-1)), 0);
  EXPECT_EQ(Convert(theirs, error), kExitUsage);
  EXPECT_NE(error.find(theirs + ": the folder belongs to another user (nobody)"), std::string::npos) << error;
  EXPECT_TRUE(NothingConverted(theirs));
}

}  // namespace
}  // namespace tvu::testing
