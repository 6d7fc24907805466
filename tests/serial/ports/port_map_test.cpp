// Which device COMn names, and where that came from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "base/platform_paths.h"
#include "serial/ports/port_map.h"
#include "tests/support/env_guard.h"

namespace tvu::testing {
namespace {

// Checks the path from a COM name to a device: the name is parsed to a number, then an override,
// an environment variable, the ports file and a built-in default are asked in that order. Parsing
// judges only the form, so COM0 and COM-3 give numbers here, and it is ResolveComPort that yields
// an empty device for numbers below one. The PortMap fixture points the settings directory at a
// scratch place and clears the overrides, which all tests in the process share. ParsePortsFile is
// also tested alone, on a text stream.
TEST(ComPortNumber, AcceptsComAndANumberOnly) {
  EXPECT_EQ(ComPortNumber("COM1"), 1);
  EXPECT_EQ(ComPortNumber("com9"), 9);
  EXPECT_EQ(ComPortNumber("COM12"), 12);
  EXPECT_EQ(ComPortNumber("COM0"), 0);
  EXPECT_EQ(ComPortNumber("COM-3"), -3);
  EXPECT_EQ(ComPortNumber("COM"), std::nullopt);
  EXPECT_EQ(ComPortNumber("COM1x"), std::nullopt);
  EXPECT_EQ(ComPortNumber("LPT1"), std::nullopt);
  EXPECT_EQ(ComPortNumber("/dev/ttyS0"), std::nullopt);
}

class PortMap : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("tvu-portmap-" + std::to_string(::getpid()));
    // A directory left by an earlier process with the same id would bring its ports file along, so
    // start without one.
    std::filesystem::remove_all(dir_);
    env_.Set("XDG_CONFIG_HOME", dir_.string());
    ClearPortOverrides();
  }
  void TearDown() override {
    ClearPortOverrides();
    std::filesystem::remove_all(dir_);
  }
  void WritePortsFile(const std::string& text) {
    // A fatal assertion leaves only this helper, not the test that called it; the failure is still
    // recorded.
    ASSERT_TRUE(EnsureDirectory(SettingsDirectory()));
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the test resolves a port.
    std::ofstream(PortsFilePath()) << text;
  }

  std::filesystem::path dir_;
  EnvGuard env_;
};

TEST_F(PortMap, PortsFileLivesInTheSettingsDirectory) {
  EXPECT_EQ(PortsFilePath(), (dir_ / "tvuflash" / "ports").string());
}

// Each port has one source fewer than the one before: COM1 has all of them, COM2 the variable and
// the file, COM3 the file, COM4 just the default.
TEST_F(PortMap, OverrideBeatsEnvironmentBeatsFileBeatsDefault) {
  // The last entry is in lower case, has spaces around the equals sign and ends in CR LF. It must
  // still read as COM1, which shows once the override and the variable are gone.
  WritePortsFile("COM3=/dev/ttyUSB3\nCOM2=/dev/ttyUSB2\ncom1 = /dev/ttyUSB1\r\n");
  env_.Set("TVUFLASH_COM1", "/dev/pts/71");
  env_.Set("TVUFLASH_COM2", "/dev/pts/72");
  SetPortOverride(1, "/dev/pts/91");

  const auto com1 = ResolveComPort(1);
  EXPECT_EQ(com1.device, "/dev/pts/91");
  EXPECT_EQ(com1.source, PortSource::Override);

  const auto com2 = ResolveComPort(2);
  EXPECT_EQ(com2.device, "/dev/pts/72");
  EXPECT_EQ(com2.source, PortSource::Environment);
  EXPECT_EQ(com2.origin, "TVUFLASH_COM2");

  const auto com3 = ResolveComPort(3);
  EXPECT_EQ(com3.device, "/dev/ttyUSB3");
  EXPECT_EQ(com3.source, PortSource::PortsFile);
  EXPECT_EQ(com3.origin, PortsFilePath());

  const auto com4 = ResolveComPort(4);
  // The default counts from zero: COMn is /dev/ttyS(n-1), so COM4 is ttyS3.
  EXPECT_EQ(com4.device, "/dev/ttyS3");
  EXPECT_EQ(com4.source, PortSource::Default);

  // Removing the override and the variable uncovers the next source.
  SetPortOverride(1, "");
  env_.Set("TVUFLASH_COM1", std::nullopt);
  EXPECT_EQ(ResolveComPort(1).device, "/dev/ttyUSB1");
  env_.Set("TVUFLASH_COM2", "");  // empty counts as unset
  EXPECT_EQ(ResolveComPort(2).device, "/dev/ttyUSB2");
}

TEST_F(PortMap, PortsFileSkipsCommentsBlankAndMalformedLinesAndTakesTheFirstEntry) {
  // "COM1" without an equals sign and "COM1=" without a device do not count as entries, so they do
  // not use up the first place, which goes to /dev/first.
  WritePortsFile("# COM1=/dev/commented\n\n  \nCOM1\nCOM1=\nCOMX=/dev/x\nCOM1=/dev/first\nCOM1=/dev/second\n");
  const auto e = ResolveComPort(1);
  EXPECT_EQ(e.device, "/dev/first");
  EXPECT_EQ(e.source, PortSource::PortsFile);
  EXPECT_EQ(ResolveComPort(5).source, PortSource::Default);
}

// Each line that is not COMn=device, a comment or blank is reported with its number; the good
// lines still make the map.
TEST(PortsFileLines, BadLinesAreReportedWithTheirLineNumbers) {
  std::istringstream in("# my adapters\n"
                        "COM1=/dev/ttyUSB0\n"
                        "\n"
                        "COM2 /dev/ttyUSB1\n"
                        "COMX=/dev/x\n"
                        "COM0=/dev/zero-port\n"
                        "COM3=\n"
                        "COM1=/dev/ttyUSB9\n"
                        "  com4 = /dev/ttyACM0  \r\n");
  const PortsFile file = ParsePortsFile(in, "/cfg/ports");
  // The repeated COM1 does not replace the first, and a line that names no device leaves no empty
  // entry behind.
  EXPECT_EQ(file.devices, (std::map<int, std::string>{{1, "/dev/ttyUSB0"}, {4, "/dev/ttyACM0"}}));
  EXPECT_EQ(file.problems,
            (std::vector<std::string>{
                "/cfg/ports:4: \"COM2 /dev/ttyUSB1\" is not COMn=/dev/...; the line is ignored",
                "/cfg/ports:5: \"COMX=/dev/x\" does not start with COM1 .. COM9; the line is ignored",
                "/cfg/ports:6: \"COM0=/dev/zero-port\" does not start with COM1 .. COM9; the line is ignored",
                "/cfg/ports:7: \"COM3=\" names no device; the line is ignored",
                "/cfg/ports:8: \"COM1=/dev/ttyUSB9\" gives COM1 again (line 2 counts); the line is ignored"}));
}

TEST_F(PortMap, ProblemsOfTheUsersPortsFileAreRead) {
  WritePortsFile("COM1=/dev/ttyUSB0\nCOM2\n");
  const PortsFile file = ReadPortsFile();
  ASSERT_EQ(file.problems.size(), 1u);
  // Only the file name and line number are compared; the wording is covered by the test above.
  EXPECT_EQ(file.problems[0].rfind(PortsFilePath() + ":2: ", 0), 0u) << file.problems[0];
  EXPECT_EQ(ResolveComPort(1).device, "/dev/ttyUSB0");
}

TEST_F(PortMap, NoNumberBelowOneNamesADevice) {
  // An empty device means there is none. The rule for defaults must not be applied here, as it
  // would give ttyS-1 for COM0.
  EXPECT_EQ(ResolveComPort(0).device, "");
  EXPECT_EQ(ResolveComPort(-2).device, "");
}

TEST_F(PortMap, MapListsCom1ToCom9) {
  SetPortOverride(5, "/dev/pts/55");
  const auto map = ComPortMap();
  ASSERT_EQ(map.size(), 9u);
  // Entry i holds COM(i+1), so the override for COM5 is found at index 4.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(map[i].number, i + 1);
  EXPECT_EQ(map[0].device, "/dev/ttyS0");
  EXPECT_EQ(map[4].device, "/dev/pts/55");
  EXPECT_STREQ(PortSourceName(map[4].source), "override");
  EXPECT_STREQ(PortSourceName(PortSource::PortsFile), "ports file");
}

}  // namespace
}  // namespace tvu::testing
