// The remembered port: what the boxes show at start-up and when the file is written.
#include <gtest/gtest.h>

#include "app/port_settings.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::TempDir;

// One start-up: what commsUP.txt holds, or no file at all when file is false, and the port text
// that must follow.
struct LoadCase {
  const char* name;
  bool file;
  std::string content;
  std::string port_text;  // what CommPortBox shows
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadPortSettings : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadPortSettings, BoxesShowRememberedPortAndAlways38400) {
  TempDir dir;
  if (GetParam().file) dir.Write("commsUP.txt", GetParam().content);
  Form1Controls ui;
  ShortText saved;
  PortSettings::Load(ui, dir.path(), saved);
  EXPECT_EQ(ui.CommPortBox.text, GetParam().port_text);
  // The remembered rate is not restored: Port3At57600 stores 57600 and the box still shows 38400.
  EXPECT_EQ(ui.BaudRateBox.text, "38400");
  EXPECT_EQ(saved.str(), GetParam().port_text);
}

// A missing file and an empty one both give port "1", but a line whose port is not in the list
// leaves the box empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadPortSettings,
    ::testing::Values(LoadCase{"NoFile", false, "", "1"}, LoadCase{"Port3At57600", true, "3,57600\r\n", "3"},
                      LoadCase{"NotAPortItem", true, "x,38400\r\n", ""},
                      LoadCase{"LastLineWins", true, "2,38400\r\n5,38400\r\n", "5"},
                      LoadCase{"EmptyFile", true, "", "1"}, LoadCase{"LfOnly", true, "7,38400\n", "7"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SavePortSettings, WritesOnlyWhenThePortDiffersFromTheOneReadAtStart) {
  TempDir dir;
  Form1Controls ui;
  ShortText saved;
  PortSettings::Load(ui, dir.path(), saved);  // no file: "1"
  PortSettings::Save(ui, dir.path(), saved);
  EXPECT_FALSE(FileExists(dir.File("commsUP.txt")));

  ui.CommPortBox.SelectText("2");
  ui.BaudRateBox.SelectText("57600");
  PortSettings::Save(ui, dir.path(), saved);
  EXPECT_EQ(dir.Read("commsUP.txt"), "2,57600\r\n");

  // The same port as at start-up with another rate leaves the file as it is.
  ui.CommPortBox.SelectText("1");
  // saved still holds "1" from Load, so the box equals it again and nothing is written, although
  // the file says 2.
  PortSettings::Save(ui, dir.path(), saved);
  EXPECT_EQ(dir.Read("commsUP.txt"), "2,57600\r\n");
}

TEST(SavePortSettings, UnreadablePortBoxAtStartIsWrittenOnFirstOpen) {
  TempDir dir;
  dir.Write("commsUP.txt", "Q\r\n");
  Form1Controls ui;
  ShortText saved;
  PortSettings::Load(ui, dir.path(), saved);
  EXPECT_EQ(ui.CommPortBox.text, "");
  ui.CommPortBox.SelectText("4");
  // saved is empty here, so "4" counts as a change and replaces the unreadable line.
  PortSettings::Save(ui, dir.path(), saved);
  EXPECT_EQ(dir.Read("commsUP.txt"), "4,38400\r\n");
}

}  // namespace
}  // namespace tvu
