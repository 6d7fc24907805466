// --port: COM1 .. COM9, or COM10 .. COM256 and device paths reached through COM1 of the port map;
// a relative path is the start directory's, since the file chooser changes the working directory
// first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/platform_paths.h"
#include "cli/port_choice.h"
#include "serial/ports/port_map.h"

namespace tvu::testing {
namespace {

struct PortCase {
  const char* name;
  const char* text;
  int number;           // 0: refused
  const char* device;   // "" none; a leading '+' stands for the start directory, "=N" for COMN's device
};

class PortArgument : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortArgument, NamesAComPortOrADevice) {
  const PortCase& c = GetParam();
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  const PortChoice p = ParsePortArgument(c.text);
  std::filesystem::current_path(before);
  EXPECT_EQ(p.number, c.number);
  std::string device = c.device;
  if (!device.empty() && device.front() == '+') device = StartDirectory() + device.substr(1);
  if (!device.empty() && device.front() == '=') device = ResolveComPort(std::stoi(device.substr(1))).device;
  EXPECT_EQ(p.device, device);
  EXPECT_EQ(p.error.empty(), c.number != 0) << p.error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PortArgument,
    ::testing::Values(PortCase{"Com3", "COM3", 3, ""}, PortCase{"LowerCase", "com9", 9, ""},
                      PortCase{"AbsoluteDevice", "/dev/ttyUSB0", 1, "/dev/ttyUSB0"},
                      PortCase{"RelativeDevice", "./unit", 1, "+/unit"},
                      PortCase{"RelativeBelow", "links/unit", 1, "+/links/unit"},
                      PortCase{"Com0", "COM0", 0, ""}, PortCase{"BareName", "ttyUSB0", 0, ""},
                      PortCase{"Com10", "COM10", 1, "=10"}, PortCase{"Com12", "com12", 1, "=12"},
                      PortCase{"Com256", "COM256", 1, "=256"}, PortCase{"Com257", "COM257", 0, ""},
                      PortCase{"LeadingZero", "COM03", 0, ""}, PortCase{"ComSign", "COM+5", 0, ""},
                      PortCase{"ComLong", "COM1000", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A bare name is a device when a file of that name is in the start directory (a virtual unit's
// link made there), and refused when none is, as before.
TEST(PortArgument, ABareNameOfAFileInTheStartDirectoryIsThatFile) {
  const std::string name = "tvu-port-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                           "-" + std::to_string(std::hash<std::string>{}(StartDirectory()));
  const std::filesystem::path file = std::filesystem::path(StartDirectory()) / name;
  std::filesystem::remove(file);
  EXPECT_FALSE(ParsePortArgument(name).error.empty());
  std::ofstream(file).put('x');
  const PortChoice p = ParsePortArgument(name);
  std::filesystem::remove(file);
  EXPECT_EQ(p.error, "");
  EXPECT_EQ(p.number, 1);
  EXPECT_EQ(p.device, file.string());
}

TEST(PortArgument, ARefusalSaysWhatTheSystemTakes) {
  EXPECT_EQ(ParsePortArgument("fast").error, "'fast' is not a port: " + PortFormsHint());
  EXPECT_NE(PortFormsHint().find("COM1 .. COM256"), std::string::npos);
}

}  // namespace
}  // namespace tvu::testing
