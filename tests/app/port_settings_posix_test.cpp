// The remembered port's file against a link planted in its place: neither read nor written
// through, and the file the link names is left as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/port_settings.h"
#include "base/file_error.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::TempDir;

TEST(PortSettingsFile, LinkInItsPlaceIsNeitherReadNorWritten) {
  TempDir dir;
  dir.Write("victim", "9,38400\r\n");
  std::filesystem::create_symlink(dir.File("victim"), dir.File("commsUP.txt"));
  Form1Controls ui;
  ShortText saved;
  EXPECT_THROW(PortSettings::Load(ui, dir.path(), saved), FileError);
  EXPECT_NE(ui.CommPortBox.text, "9");
  ui.CommPortBox.SelectText("2");
  EXPECT_THROW(PortSettings::Save(ui, dir.path(), ShortText("1")), FileError);
  EXPECT_EQ(dir.Read("victim"), "9,38400\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("commsUP.txt")));
}

}  // namespace
}  // namespace tvu
