// --port: COM1 .. COM9, or a device path reached through COM1 of the port map; a relative path
// is the start directory's, since the file chooser changes the working directory first.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/platform_paths.h"
#include "cli/port_choice.h"

namespace tvu::testing {
namespace {

struct PortCase {
  const char* name;
  const char* text;
  int number;           // 0: refused
  const char* device;   // "" none; a leading '+' stands for the start directory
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
                      PortCase{"Com10", "COM10", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tvu::testing
