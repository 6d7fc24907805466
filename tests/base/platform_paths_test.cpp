// Where the per-user directories are, and creating them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/platform_paths.h"
#include "tests/support/env_guard.h"

namespace tvu::testing {
namespace {

struct PathCase {
  const char* name;
  std::optional<std::string> xdg_config;
  std::optional<std::string> xdg_data;
  std::string settings;
  std::string data;
};

class PlatformPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(PlatformPaths, XdgVariablesOrTheHomeDirectory) {
  const PathCase& c = GetParam();
  EnvGuard env;
  env.Set("HOME", "/home/op");
  env.Set("XDG_CONFIG_HOME", c.xdg_config);
  env.Set("XDG_DATA_HOME", c.xdg_data);
  EXPECT_EQ(SettingsDirectory(), c.settings);
  EXPECT_EQ(UserDataDirectory(), c.data);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlatformPaths,
    ::testing::Values(
        PathCase{"Set", "/cfg", "/dat", "/cfg/tvuflash", "/dat/tvuflash"},
        PathCase{"Unset", std::nullopt, std::nullopt, "/home/op/.config/tvuflash", "/home/op/.local/share/tvuflash"},
        PathCase{"Empty", "", "", "/home/op/.config/tvuflash", "/home/op/.local/share/tvuflash"},
        PathCase{"RelativeIgnored", "cfg", "dat", "/home/op/.config/tvuflash", "/home/op/.local/share/tvuflash"}),
    [](const auto& info) { return std::string(info.param.name); });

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
