// Where the converted files go: beside the input when its folder can be written and is not the
// installed program's, else the data directory, and -o when given; a converted file or a
// directory that cannot be written refuses the run before anything starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli/commands.h"
#include "cli/output_dir.h"
#include "tests/support/run_fixture.h"

namespace tvu::testing {
namespace {

namespace fs = std::filesystem;

TEST(OutputDir, BesideAWritableInputAndTheDataDirectoryForThePackagesFolders) {
  TempDir d;
  const OutputDirChoice beside = ChooseOutputDir(d.File("fw.h86"), "", "/data/");
  EXPECT_EQ(beside.dir, "");
  EXPECT_EQ(OutputDirLine(beside), "");
  // Under /usr even root, who may write there, gets the data directory: the package's folders
  // keep only the package's files. Whether the folder exists does not matter.
  for (const std::string input : {"/usr/share/tvuflash/samples/demo-firmware.h86", "/usr/local/x/fw.bin"}) {
    const OutputDirChoice c = ChooseOutputDir(input, "", "/home/ann/.local/share/tvuflash/");
    EXPECT_EQ(c.dir, "/home/ann/.local/share/tvuflash/") << input;
    EXPECT_EQ(c.error, "") << input;
    EXPECT_NE(OutputDirLine(c).find("Converted files go to /home/ann/.local/share/tvuflash/ ("), std::string::npos);
    EXPECT_NE(OutputDirLine(c).find("belongs to the installed program)"), std::string::npos) << OutputDirLine(c);
  }
  EXPECT_TRUE(InstalledTreeFolder("/usr"));
  EXPECT_FALSE(InstalledTreeFolder("/usrx/share"));
  EXPECT_FALSE(InstalledTreeFolder(d.path()));
}

TEST(OutputDir, AnOptionIsMadeWhenMissingAndNeverReplacedByTheDataDirectory) {
  TempDir d;
  const OutputDirChoice c = ChooseOutputDir("/usr/share/tvuflash/samples/fw.h86", d.File("a/b"), "/data/");
  EXPECT_EQ(c.dir, d.File("a/b") + static_cast<char>(fs::path::preferred_separator));  // the system's separator
  EXPECT_EQ(c.reason, "");
  EXPECT_TRUE(fs::is_directory(d.File("a/b")));
  std::ofstream(d.File("file")) << "x";
  EXPECT_NE(ChooseOutputDir(d.File("fw.h86"), d.File("file"), "/data/").error, "");
}

TEST(OutputDir, ConvertedFilesThatCannotBeWrittenAreFoundFirstAndRefuseTheRun) {
  TempDir d;
  d.Write("fw.h86",
          ":10000000000102030405060708090A0B0C0D0E0F78\r\n"
          ":10001000101112131415161718191A1B1C1D1E1F68\r\n"
          ":00000001FF\r\n");
  d.Write("image.bin", std::string(16, '\0'));
  fs::create_directories(d.File("fw.TVU"));
  CommonOptions common;
  common.data_dir = d.File("data");
  EXPECT_EQ(ChooseOutputDirFor(d.File("fw.h86"), common).error,
            d.File("fw.TVU") + ": the converted file cannot be written: a directory is there");
  // The image of a .bin input is the input itself; a .tvu input has no converted files.
  EXPECT_EQ(ChooseOutputDirFor(d.File("image.bin"), common).error, "");
  EXPECT_EQ(ChooseOutputDirFor(d.File("fw.TVU"), common).error, "");
  // convert: refused (2), as a record file that cannot be written is; nothing was converted.
  ConvertOptions o;
  o.input = d.File("fw.h86");
  o.common = common;
  EXPECT_EQ(RunConvertCommand(o), kExitUsage);
  EXPECT_FALSE(fs::exists(d.File("fw.BIN")));
  // With -o elsewhere the same input converts.
  o.common.output_dir = d.File("out");
  EXPECT_EQ(RunConvertCommand(o), kExitOk);
  EXPECT_TRUE(fs::exists(d.File("out/fw.BIN")));
}

}  // namespace
}  // namespace tvu::testing
