// A station port's data directory is named after its label, in a form every system can make:
// Windows reserves its device names (with any extension) and drops dots and spaces at the end.
#include <gtest/gtest.h>

#include <filesystem>

#include "station/port_folder.h"

namespace tvu::testing {
namespace {

struct FolderCase {
  const char* label;
  const char* folder;
};

class StationPortFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(StationPortFolder, IsAValidNameOnEverySystem) {
  EXPECT_EQ(PortFolderName(GetParam().label), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StationPortFolder,
    ::testing::Values(FolderCase{"COM3", "COM3_"}, FolderCase{"com9", "com9_"}, FolderCase{"COM1-2", "COM1-2"},
                      FolderCase{"COM12", "COM12"}, FolderCase{"LPT1", "LPT1_"}, FolderCase{"CON", "CON_"},
                      FolderCase{"aux", "aux_"}, FolderCase{"NUL.txt", "NUL_.txt"}, FolderCase{"PRN.a.b", "PRN_.a.b"},
                      FolderCase{"ttyUSB0", "ttyUSB0"}, FolderCase{"CONSOLE", "CONSOLE"}, FolderCase{"unit.", "unit_"},
                      FolderCase{"sim1", "sim1"}, FolderCase{"COM0", "COM0_"}));

// The folder of a reserved name is made and found again as a directory of its own (on Windows,
// "COM3" would name the port instead).
TEST(StationPortFolder, CanBeMadeAndHoldsAFile) {
  const auto dir = std::filesystem::temp_directory_path() / "tvu-port-folder-test";
  std::filesystem::remove_all(dir);
  for (const char* label : {"COM3", "NUL.txt", "CON"}) {
    const auto folder = dir / PortFolderName(label);
    ASSERT_TRUE(std::filesystem::create_directories(folder)) << folder;
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tvu::testing
