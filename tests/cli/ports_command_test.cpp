// tvuflash ports: the device list and the map with where each entry comes from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "cli/ports_command.h"
#include "base/platform_paths.h"
#include "serial/ports/port_map.h"
#include "tests/support/env_guard.h"

namespace tvu::testing {
namespace {

// Searching with rfind from position 0 matches only at the start of a line, so text further along
// a row cannot select it. The callers end the start with a blank, as in "  COM1 ", which keeps
// COM1 from matching a COM10 row. With no match the result is empty, and the caller's search in it
// then fails.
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
  // Set back to empty before the first ASSERT, because a failed ASSERT leaves the test at once and
  // would skip a reset placed further down.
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
  // /dev/null exists, so COM2 must not carry the mark that COM4 gets for its missing path.
  EXPECT_EQ(com2.find("not present"), std::string::npos) << com2;
  const std::string com4 = LineFor(text, "  COM4 ");
  EXPECT_NE(com4.find("/nonexistent/tvu-com4"), std::string::npos) << com4;
  EXPECT_NE(com4.find("override"), std::string::npos) << com4;
  EXPECT_NE(com4.find("(not present)"), std::string::npos) << com4;
  // The default device counts from zero: COM1 is ttyS0, so COM9 is ttyS8.
  EXPECT_NE(LineFor(text, "  COM9 ").find("/dev/ttyS8"), std::string::npos) << text;
}

// A bad line of the ports file is shown with its number; the directories follow, with why the
// data directory is the one it is.
TEST(PortsCommand, ShowsBadPortsFileLinesAndTheDirectories) {
  EnvGuard env;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tvu-ports-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  env.Set("XDG_CONFIG_HOME", (dir / "config").string());
  env.Set("XDG_DATA_HOME", (dir / "data").string());
  // Unset, so that a value from the caller's environment cannot replace the data directory under
  // XDG_DATA_HOME.
  env.Set("TVUFLASH_DATA_DIR", std::nullopt);
  // An ofstream creates no directories, so the settings directory has to exist before the ports
  // file is written.
  ASSERT_TRUE(EnsureDirectory(SettingsDirectory()));
  std::ofstream(PortsFilePath()) << "COM2=/dev/ttyUSB0\nCOM3 /dev/ttyUSB1\n";
  std::ostringstream out;
  EXPECT_EQ(RunPortsCommand(out, "/usr/bin/tvuflash"), 0);
  const std::string text = out.str();
  std::filesystem::remove_all(dir);
  EXPECT_NE(text.find("  " + PortsFilePath() + ":2: \"COM3 /dev/ttyUSB1\" is not COMn=/dev/...; the line is ignored\n"),
            std::string::npos) << text;
  EXPECT_NE(text.find("Data directory (commsUP.txt, Capture.txt): " + (dir / "data" / "tvuflash").string() +
                      "/  (per-user, the program is installed)\n"),
            std::string::npos) << text;
  EXPECT_NE(text.find("Settings directory (ports, TVUflash.set): " + (dir / "config" / "tvuflash").string() + "\n"),
            std::string::npos) << text;
}

}  // namespace
}  // namespace tvu::testing
