// Where the Windows build keeps its files and which data-files directory it remembers: drive C
// only, written in upper case; the program directory for the program's files when it is
// writable, else %LOCALAPPDATA%\TVUflash; closing with a data-files directory off drive C leaves
// C:\ current.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/data_dir.h"
#include "app/data_files_dir_platform.h"
#include "app/drives.h"
#include "base/platform_paths.h"
#include "base/utf8_path.h"
#include "tests/support/env_guard.h"

namespace tvu::testing {
namespace {

namespace fs = std::filesystem;

// Each case pairs a chosen directory with the line platform::LineToRemember should give back, and
// the parameterized suite runs one test per pair. The later tests check which line may be opened
// again, which directory is current after closing, and where settings and data go. Those on
// directories steer the lookup through environment variables set on an EnvGuard, while the one on
// closing moves the working directory of the whole process and puts it back at its end.
struct RememberCase {
  const char* chosen;
  const char* remembered;
};

class WindowsRemembered : public ::testing::TestWithParam<RememberCase> {};

TEST_P(WindowsRemembered, OnlyDriveCIsRememberedAndInUpperCase) {
  EXPECT_EQ(platform::LineToRemember(GetParam().chosen), GetParam().remembered);
}

// A choice off drive C, be it another letter or a network share, is replaced by the root instead
// of being kept or dropped: D:\Firmware gives C:\, while c:\Data\Firmware gives C:\DATA\FIRMWARE.
INSTANTIATE_TEST_SUITE_P(Cases, WindowsRemembered,
                         ::testing::Values(RememberCase{"c:\\Data\\Firmware", "C:\\DATA\\FIRMWARE"},
                                           RememberCase{"C:\\Mixed Case\\Dir", "C:\\MIXED CASE\\DIR"},
                                           RememberCase{"C:\\", "C:\\"},
                                           RememberCase{"D:\\Firmware", "C:\\"},
                                           RememberCase{"\\\\server\\share\\fw", "C:\\"},
                                           RememberCase{"z:\\tmp", "C:\\"}));

TEST(WindowsRememberedLine, OnlyADirectoryOnDriveCOtherThanItsRootIsOpened) {
  EXPECT_TRUE(platform::MayOpenRememberedLine("C:\\FIRMWARE"));
  EXPECT_TRUE(platform::MayOpenRememberedLine("c:\\firmware"));
  EXPECT_FALSE(platform::MayOpenRememberedLine("C:\\"));
  EXPECT_FALSE(platform::MayOpenRememberedLine("c:\\"));
  EXPECT_FALSE(platform::MayOpenRememberedLine("D:\\FIRMWARE"));
}

// With nothing remembered the chooser opens in the user's Documents (on drive C), not in C:\.
TEST(WindowsDefaultDirectory, IsTheUsersDocuments) {
  const std::string dir = platform::DefaultDataFilesDir();
  EXPECT_TRUE(fs::is_directory(Utf8Path(dir))) << dir;
  EXPECT_EQ(Utf8Path(dir).filename(), "Documents") << dir;
  EXPECT_TRUE(platform::MayOpenRememberedLine(dir)) << dir;
}

TEST(WindowsClose, ADataFilesDirectoryOffDriveCLeavesTheRootOfCCurrent) {
  const fs::path before = fs::current_path();
  const fs::path temp = fs::temp_directory_path();
  for (const char* dir : {"D:\\FIRMWARE", "Z:\\TMP", ""}) {
    fs::current_path(temp);
    platform::LeaveDataFilesDrive(dir);
    EXPECT_EQ(fs::current_path(), fs::path("C:\\")) << dir;
  }
  fs::current_path(temp);
  platform::LeaveDataFilesDrive("c:\\firmware");
  // Appending an empty name gives temp exactly one closing separator whether or not it had one, so
  // the current path gets one too before the two are compared.
  EXPECT_EQ(fs::current_path().wstring() + L"\\", (temp / "").wstring());
  fs::current_path(before);
}

TEST(WindowsDirectories, SettingsInAppDataAndDataInLocalAppData) {
  const fs::path base = fs::temp_directory_path() / "tvu-win-dirs";
  EnvGuard env;
  env.Set("APPDATA", (base / "Roaming").string());
  env.Set("LOCALAPPDATA", (base / "Local").string());
  EXPECT_EQ(SettingsDirectory(), (base / "Roaming" / "TVUflash").string());
  EXPECT_EQ(UserDataDirectory(), (base / "Local" / "TVUflash").string());
}

TEST(WindowsDataDir, ProgramDirectoryWhenWritableElseLocalAppData) {
  const fs::path base = fs::temp_directory_path() / "tvu-win-datadir";
  fs::remove_all(base);
  fs::create_directories(base / "program");
  EnvGuard env;
  env.Set("TVUFLASH_DATA_DIR", std::nullopt);
  env.Set("LOCALAPPDATA", (base / "Local").string());
  const std::string program = (base / "program").string() + "\\";
  EXPECT_TRUE(DirectoryWritable(program));
  EXPECT_EQ(ResolveDataDir("", program), program);
  // A program directory that cannot take files (here: one that is not there).
  const std::string gone = (base / "gone").string() + "\\";
  EXPECT_FALSE(DirectoryWritable(gone));
  EXPECT_EQ(ResolveDataDir("", gone), (base / "Local" / "TVUflash").string() + "\\");  // one kind of separator
  EXPECT_TRUE(fs::is_directory(base / "Local" / "TVUflash"));
  fs::remove_all(base);
}

TEST(WindowsProgramPath, TheSystemNamesTheRunningProgram) {
  const std::string p = RunningProgramPath();
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(fs::path(p).extension(), ".exe");
  EXPECT_EQ(ProgramFilePath("whatever"), p);
}

}  // namespace
}  // namespace tvu::testing
