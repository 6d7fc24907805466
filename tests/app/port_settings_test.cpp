// The remembered port: what the boxes show at start-up and when the file is written.
#include <gtest/gtest.h>

#include "app/port_settings.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::TempDir;

// Checks both directions of commsUP.txt: Load sets the two boxes from the file and puts the
// resulting port and rate in saved, and Save writes the boxes' values only if they differ from
// saved. The LoadCase rows cover missing, odd and damaged files; the later tests carry saved from
// Load to Save as a program run would.
struct LoadCase {
  const char* name;
  bool file;
  std::string content;
  std::string port_text;  // what CommPortBox shows
  std::string baud_text;  // what BaudRateBox shows
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadPortSettings : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadPortSettings, BoxesShowTheRememberedPortAndRate) {
  TempDir dir;
  if (GetParam().file) dir.Write("commsUP.txt", GetParam().content);
  Form1Controls ui;
  ui.CommPortBox.items.push_back("12");  // a port the system lists beyond COM9
  ShortText saved;
  PortSettings::Load(ui, dir.path(), saved);
  EXPECT_EQ(ui.CommPortBox.text, GetParam().port_text);
  EXPECT_EQ(ui.BaudRateBox.text, GetParam().baud_text);
  // saved follows the boxes, not the file: "5,115200" gives "5,38400", and "x,38400" gives
  // ",38400".
  EXPECT_EQ(saved.str(), GetParam().port_text + "," + GetParam().baud_text);
}

// An unlisted port leaves its box empty, while an unlisted or absent rate falls back to 38400.
// Only a missing or empty file gives port 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadPortSettings,
    ::testing::Values(LoadCase{"NoFile", false, "", "1", "38400"},
                      LoadCase{"Port3At57600", true, "3,57600\r\n", "3", "57600"},
                      LoadCase{"Port12", true, "12,57600\r\n", "12", "57600"},
                      LoadCase{"PortNotListed", true, "13,57600\r\n", "", "57600"},
                      LoadCase{"RateNotListed", true, "5,115200\r\n", "5", "38400"},
                      LoadCase{"NoRate", true, "4\r\n", "4", "38400"},
                      LoadCase{"NotAPortItem", true, "x,38400\r\n", "", "38400"},
                      LoadCase{"LastLineWins", true, "2,57600\r\n5,38400\r\n", "5", "38400"},
                      LoadCase{"EmptyFile", true, "", "1", "38400"},
                      LoadCase{"LfOnly", true, "7,57600\n", "7", "57600"},
                      LoadCase{"ExtraCr", true, "6,57600\r\r\n", "6", "57600"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SavePortSettings, WritesOnlyWhenThePortOrRateDiffersFromTheOnesReadAtStart) {
  TempDir dir;
  Form1Controls ui;
  ShortText saved;
  PortSettings::Load(ui, dir.path(), saved);  // no file: "1"
  PortSettings::Save(ui, dir.path(), saved);
  // The boxes still equal saved, so not even an empty file is made.
  EXPECT_FALSE(FileExists(dir.File("commsUP.txt")));

  ui.CommPortBox.SelectText("2");
  ui.BaudRateBox.SelectText("57600");
  PortSettings::Save(ui, dir.path(), saved);
  EXPECT_EQ(dir.Read("commsUP.txt"), "2,57600\r\n");

  // The port and rate read at start-up again leave the file as it is.
  ui.CommPortBox.SelectText("1");
  // The comparison is with the values from Load, not with the file: 1 and 38400 equal saved, so
  // the file keeps 2 and 57600 although the boxes differ from it.
  ui.BaudRateBox.SelectText("38400");
  PortSettings::Save(ui, dir.path(), saved);
  EXPECT_EQ(dir.Read("commsUP.txt"), "2,57600\r\n");

  // The same port with another rate is remembered: the next start offers that rate.
  TempDir second;
  Form1Controls again;
  // The second directory is empty, so saved is "1,38400" again and only the rate will differ.
  PortSettings::Load(again, second.path(), saved);
  again.BaudRateBox.SelectText("57600");
  PortSettings::Save(again, second.path(), saved);
  EXPECT_EQ(second.Read("commsUP.txt"), "1,57600\r\n");
}

TEST(SavePortSettings, UnreadablePortBoxAtStartIsWrittenOnFirstOpen) {
  TempDir dir;
  dir.Write("commsUP.txt", "Q,38400\r\n");
  Form1Controls ui;
  ShortText saved;
  PortSettings::Load(ui, dir.path(), saved);
  EXPECT_EQ(ui.CommPortBox.text, "");
  // saved is ",38400" after the unreadable port, so picking 4 makes a difference even at the same
  // rate, and the new line replaces the old one.
  ui.CommPortBox.SelectText("4");
  PortSettings::Save(ui, dir.path(), saved);
  EXPECT_EQ(dir.Read("commsUP.txt"), "4,38400\r\n");
}

}  // namespace
}  // namespace tvu
