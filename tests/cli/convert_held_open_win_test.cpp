// convert while another program holds the old .TVU open (Windows): the conversion fails, and
// neither converted file is replaced, the .BIN, whose rename would go first, included.
#include <fcntl.h>
#include <io.h>
#include <share.h>

#include <gtest/gtest.h>

#include <string>

#include "base/utf8_path.h"
#include "cli/commands.h"
#include "tests/support/run_fixture.h"

namespace tvu::testing {
namespace {

TEST(ConvertHeldOpen, NeitherConvertedFileIsReplacedWhileOneIsHeldOpen) {
  TempDir d;
  d.Write("fw.h86",
          ":10000000000102030405060708090A0B0C0D0E0F78\r\n"
          ":00000001FF\r\n");
  d.Write("fw.BIN", "old image");
  d.Write("fw.TVU", "old blocks");
  // Open as most programs open a file: sharing reading and writing, never deletion.
  int viewer = -1;
  ASSERT_EQ(_wsopen_s(&viewer, Utf8Path(d.File("fw.TVU")).c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0), 0);
  ConvertOptions o;
  o.input = d.File("fw.h86");
  o.common.data_dir = d.File("data");
  EXPECT_NE(RunConvertCommand(o), kExitOk);
  EXPECT_EQ(d.Read("fw.BIN"), "old image");
  EXPECT_EQ(d.Read("fw.TVU"), "old blocks");
  _close(viewer);
  EXPECT_EQ(RunConvertCommand(o), kExitOk);
  EXPECT_NE(d.Read("fw.TVU"), "old blocks");
}

}  // namespace
}  // namespace tvu::testing
