// A station names each port for its display, its summary and its data directory: the names must
// be distinct, safe as directory names, and a port given twice is refused.
#include <gtest/gtest.h>

#include "cli/station/port_labels.h"

namespace tvu::testing {
namespace {

struct LabelCase {
  const char* name;
  std::vector<std::string> ports;
  std::vector<std::string> labels;  // empty: refused
  const char* error_part;           // a part of the refusal
};

void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }

class StationPortLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(StationPortLabels, AreDistinctDirectoryNamesOrARefusal) {
  const LabelCase& c = GetParam();
  std::string error;
  EXPECT_EQ(PortLabels(c.ports, error), c.labels);
  if (c.labels.empty()) {
    EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
  } else {
    EXPECT_EQ(error, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StationPortLabels,
    ::testing::Values(
        LabelCase{"ComPorts", {"COM3", "com4"}, {"COM3", "COM4"}, ""},
        LabelCase{"DevicePaths", {"/dev/ttyUSB0", "/dev/ttyUSB1"}, {"ttyUSB0", "ttyUSB1"}, ""},
        LabelCase{"SameFileNameInTwoDirectories", {"/a/unit", "/b/unit", "/c/unit"}, {"unit", "unit-2", "unit-3"}, ""},
        LabelCase{"UnsafeCharactersReplaced", {"/tmp/my port:1"}, {"my_port_1"}, ""},
        LabelCase{"NoNameLeftToUse", {"/tmp/../"}, {"port"}, ""},
        LabelCase{"ComPortTwice", {"COM3", "com3"}, {}, "given twice"},
        LabelCase{"DeviceTwice", {"/dev/ttyS1", "/dev/ttyS1"}, {}, "given twice"},
        LabelCase{"NoPort", {"COM3", "fast"}, {}, "is not a port"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StationPortLabels, VirtualUnitsAreNumberedFromOne) {
  EXPECT_EQ(VirtualUnitLabels(3), (std::vector<std::string>{"sim1", "sim2", "sim3"}));
}

}  // namespace
}  // namespace tvu::testing
