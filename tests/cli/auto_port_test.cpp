// --port auto takes the one serial device of the system and nothing else; a command without
// --port names that device and opens nothing.
#include <gtest/gtest.h>

#include "cli/auto_port.h"

namespace tvu::testing {
namespace {

struct AutoCase {
  const char* name;
  const char* given;
  std::vector<std::string> present;
  const char* port;   // what is opened; "" none
  const char* error;  // a part of the error; "" none
  std::vector<std::string> consoles = {};  // of `present`, those the system's console is on
};

void PrintTo(const AutoCase& c, std::ostream* os) { *os << c.name; }

class AutoPort : public ::testing::TestWithParam<AutoCase> {};

TEST_P(AutoPort, TakesTheOneDeviceOnlyWhenAsked) {
  const AutoCase& c = GetParam();
  const PortOption o = ResolvePortOption(c.given, c.present, c.consoles);
  EXPECT_EQ(o.port, c.port);
  if (*c.error == '\0') {
    EXPECT_EQ(o.error, "");
  } else {
    EXPECT_NE(o.error.find(c.error), std::string::npos) << o.error;
  }
  // Only auto says which device it took.
  EXPECT_EQ(o.note.empty(), std::string(c.given) != "auto" || !o.error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoPort,
    ::testing::Values(
        AutoCase{"NoPortOneDevice", "", {"/dev/ttyUSB0"}, "",
                 "no --port given; the one serial device on this system is /dev/ttyUSB0: give --port auto"},
        AutoCase{"NoPortNoDevice", "", {}, "", ""},
        AutoCase{"NoPortTwoDevices", "", {"/dev/ttyS0", "/dev/ttyUSB0"}, "", ""},
        AutoCase{"AutoOneDevice", "auto", {"/dev/ttyUSB0"}, "/dev/ttyUSB0", ""},
        AutoCase{"AutoNoDevice", "auto", {}, "", "--port auto: this system has no serial devices"},
        AutoCase{"AutoTwoDevices", "auto", {"/dev/ttyS0", "/dev/ttyUSB0"}, "",
                 "2 serial devices (/dev/ttyS0, /dev/ttyUSB0): give one of them with --port"},
        // The console is no port for units: never taken, never counted.
        AutoCase{"AutoOnlyTheConsole", "auto", {"/dev/ttyS0"}, "",
                 "--port auto: this system has no serial devices but its console /dev/ttyS0", {"/dev/ttyS0"}},
        AutoCase{"AutoBesideTheConsole", "auto", {"/dev/ttyS0", "/dev/ttyUSB0"}, "/dev/ttyUSB0", "", {"/dev/ttyS0"}},
        AutoCase{"NoPortOnlyTheConsole", "", {"/dev/ttyS0"}, "", "", {"/dev/ttyS0"}},
        AutoCase{"NoPortBesideTheConsole", "", {"/dev/ttyS0", "/dev/ttyUSB0"}, "",
                 "the one serial device on this system is /dev/ttyUSB0", {"/dev/ttyS0"}},
        AutoCase{"GivenConsoleKept", "/dev/ttyS0", {"/dev/ttyS0"}, "/dev/ttyS0", "", {"/dev/ttyS0"}},
        AutoCase{"GivenPortKept", "COM3", {"/dev/ttyUSB0"}, "COM3", ""},
        AutoCase{"GivenPathKept", "/dev/ttyUSB1", {"/dev/ttyUSB0"}, "/dev/ttyUSB1", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AutoPort, NotesTheDeviceItTook) {
  EXPECT_EQ(ResolvePortOption("auto", {"/dev/ttyACM0"}).note,
            "--port auto: /dev/ttyACM0, the one serial device on this system");
}

}  // namespace
}  // namespace tvu::testing
