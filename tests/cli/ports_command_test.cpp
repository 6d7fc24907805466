// tvuflash ports: the device list and the map with where each entry comes from.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/ports_command.h"
#include "serial/qt/port_map.h"
#include "tests/support/env_guard.h"

namespace tvu::testing {
namespace {

std::string LineFor(const std::string& text, const std::string& start) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(start, 0) == 0) return line;
  }
  return {};
}

TEST(PortsCommand, ListsDevicesThenTheMapWithEachSource) {
  EnvGuard env;
  env.Set("TVUFLASH_COM2", "/dev/null");
  SetPortOverride(4, "/nonexistent/tvu-com4");
  std::ostringstream out;
  const int rc = RunPortsCommand(out);
  SetPortOverride(4, "");
  EXPECT_EQ(rc, 0);
  const std::string text = out.str();

  EXPECT_EQ(text.rfind("Serial devices on this system:\n", 0), 0u) << text;
  ASSERT_NE(text.find("\nCOM port map:\n"), std::string::npos) << text;
  const std::string com1 = LineFor(text, "  COM1 ");
  EXPECT_NE(com1.find("/dev/ttyS0"), std::string::npos) << com1;
  EXPECT_NE(com1.find("default"), std::string::npos) << com1;
  const std::string com2 = LineFor(text, "  COM2 ");
  EXPECT_NE(com2.find("/dev/null"), std::string::npos) << com2;
  EXPECT_NE(com2.find("environment TVUFLASH_COM2"), std::string::npos) << com2;
  EXPECT_EQ(com2.find("not present"), std::string::npos) << com2;
  const std::string com4 = LineFor(text, "  COM4 ");
  EXPECT_NE(com4.find("/nonexistent/tvu-com4"), std::string::npos) << com4;
  EXPECT_NE(com4.find("override"), std::string::npos) << com4;
  EXPECT_NE(com4.find("(not present)"), std::string::npos) << com4;
  EXPECT_NE(LineFor(text, "  COM9 ").find("/dev/ttyS8"), std::string::npos) << text;
}

}  // namespace
}  // namespace tvu::testing
