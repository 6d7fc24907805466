// Where the per-user directories are, and creating them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/platform_paths.h"
#include "tests/support/env_guard.h"

namespace tvu::testing {
namespace {

// "~" in the expectations stands for the test's home directory.
struct PathCase {
  const char* name;
  std::optional<std::string> xdg_config;
  std::optional<std::string> xdg_data;
  std::string settings;
  std::string data;
};

std::string Expand(const std::string& s, const std::string& home) {
  return s.rfind("~", 0) == 0 ? home + s.substr(1) : s;
}

// A home directory that exists, made for the test.
class TempHome {
 public:
  TempHome() : path_(std::filesystem::temp_directory_path() / ("tvu-home-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~TempHome() { std::filesystem::remove_all(path_); }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

class PlatformPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(PlatformPaths, XdgVariablesOrTheHomeDirectory) {
  const PathCase& c = GetParam();
  TempHome home;
  EnvGuard env;
  env.Set("HOME", home.str());
  env.Set("XDG_CONFIG_HOME", c.xdg_config);
  env.Set("XDG_DATA_HOME", c.xdg_data);
  EXPECT_EQ(SettingsDirectory(), Expand(c.settings, home.str()));
  EXPECT_EQ(UserDataDirectory(), Expand(c.data, home.str()));
  EXPECT_EQ(HomeDirectory(), home.str());
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlatformPaths,
    ::testing::Values(
        PathCase{"Set", "/cfg", "/dat", "/cfg/tvuflash", "/dat/tvuflash"},
        PathCase{"Unset", std::nullopt, std::nullopt, "~/.config/tvuflash", "~/.local/share/tvuflash"},
        PathCase{"Empty", "", "", "~/.config/tvuflash", "~/.local/share/tvuflash"},
        PathCase{"RelativeIgnored", "cfg", "dat", "~/.config/tvuflash", "~/.local/share/tvuflash"}),
    [](const auto& info) { return std::string(info.param.name); });

// A service account's home ("/nonexistent"), a file, or no HOME and an account entry that is no
// directory either: the data files live in the directory the program was started in, and there
// is no settings directory (nothing steers the program from the start directory).
TEST(PlatformPaths, UnusableHomeFallsBackToTheStartDirectory) {
  const auto file = std::filesystem::temp_directory_path() / ("tvu-home-file-" + std::to_string(::getpid()));
  std::ofstream(file) << "x";
  for (const std::string& home : {std::string("/nonexistent"), file.string()}) {
    SCOPED_TRACE(home);
    EnvGuard env;
    env.Set("HOME", home);
    env.Set("XDG_CONFIG_HOME", std::nullopt);
    env.Set("XDG_DATA_HOME", std::nullopt);
    // The account entry of the user running the tests is a real directory; only its absence
    // from the answers is checked, not which one wins.
    const std::string got = HomeDirectory();
    EXPECT_NE(got, home);
    EXPECT_TRUE(UsableDirectory(got)) << got;
    if (got == StartDirectory()) {
      EXPECT_EQ(SettingsDirectory(), "");
      EXPECT_EQ(UserDataDirectory(), StartDirectory());
    }
  }
  std::filesystem::remove(file);
}

TEST(PlatformPaths, StartDirectoryStaysWhenTheWorkingDirectoryChanges) {
  const std::string start = StartDirectory();
  EXPECT_TRUE(std::filesystem::path(start).is_absolute());
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  EXPECT_EQ(StartDirectory(), start);
  EXPECT_EQ(FromStartDirectory("unit"), (std::filesystem::path(start) / "unit").string());
  EXPECT_EQ(FromStartDirectory("./data/../dir"), (std::filesystem::path(start) / "dir").string());
  EXPECT_EQ(FromStartDirectory("/dev/ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_EQ(FromStartDirectory(""), "");
  std::filesystem::current_path(before);
}

TEST(EnsureDirectory, CreatesMissingParentsAndRefusesAFile) {
  const auto base = std::filesystem::temp_directory_path() / ("tvu-paths-" + std::to_string(::getpid()));
  std::filesystem::remove_all(base);
  const auto nested = base / "a" / "b";
  EXPECT_TRUE(EnsureDirectory(nested.string()));
  EXPECT_TRUE(std::filesystem::is_directory(nested));
  EXPECT_TRUE(EnsureDirectory(nested.string()));  // already there
  const auto file = base / "file";
  std::ofstream(file) << "x";
  EXPECT_FALSE(EnsureDirectory(file.string()));
  EXPECT_FALSE(EnsureDirectory((file / "below").string()));
  EXPECT_FALSE(EnsureDirectory(""));
  std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace tvu::testing
