// A station port's folder under the data directory: made when it is not there, and when a name
// is in its way, the message names the folder and what is there instead. A named pipe and a
// link to nothing are names only a POSIX system makes here.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "station/make_port_folder.h"
#include "tests/support/run_fixture.h"

namespace tvu::testing {
namespace {

namespace fs = std::filesystem;

// An empty file at `path`.
void PutFile(const std::string& path) { std::fclose(std::fopen(path.c_str(), "w")); }

struct InTheWayCase {
  const char* name;
  const char* label;
  const char* folder;  // the port's folder under the test's folder
  std::function<void(const std::string& dir)> plant;
  const char* said;    // after "cannot keep the port's state in <the folder>: "; DIR/ the test's folder
};

void PrintTo(const InTheWayCase& c, std::ostream* os) { *os << c.name; }

class PortFolderInTheWay : public ::testing::TestWithParam<InTheWayCase> {};

TEST_P(PortFolderInTheWay, NamesTheFolderAndWhatIsThere) {
  const InTheWayCase& c = GetParam();
  TempDir dir;
  fs::create_directories(dir.File("data"));
  c.plant(dir.path());
  std::string said = c.said;
  if (const auto at = said.find("DIR/"); at != std::string::npos) said.replace(at, 4, dir.path());
  const std::string folder = dir.File(c.folder);
  const std::string data = folder.substr(0, folder.rfind('/') + 1);
  EXPECT_EQ(MakePortFolder(data, c.label), "cannot keep the port's state in " + folder + ": " + said);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortFolderInTheWay,
    ::testing::Values(
        InTheWayCase{"AFile", "ttyUSB0", "data/ttyUSB0", [](const std::string& d) { PutFile(d + "data/ttyUSB0"); },
                     "a file of that name is in the way"},
        // The folder has its name on Windows' terms: the file in the way is COM3_.
        InTheWayCase{"AFileOfTheFolderName", "COM3", "data/COM3_", [](const std::string& d) { PutFile(d + "data/COM3_"); },
                     "a file of that name is in the way"},
        InTheWayCase{"ANamedPipe", "ttyUSB0", "data/ttyUSB0",
                     [](const std::string& d) { ASSERT_EQ(::mkfifo((d + "data/ttyUSB0").c_str(), 0600), 0); },
                     "a named pipe of that name is in the way"},
        InTheWayCase{"ALinkToNothing", "ttyUSB0", "data/ttyUSB0",
                     [](const std::string& d) { fs::create_symlink(d + "gone", d + "data/ttyUSB0"); },
                     "a symbolic link to nothing of that name is in the way"},
        InTheWayCase{"AFileOnTheWay", "ttyUSB0", "data/notes/ttyUSB0", [](const std::string& d) { PutFile(d + "data/notes"); },
                     "DIR/data/notes is a file, not a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PortFolder, IsMadeOrTakenAsItIs) {
  TempDir dir;
  EXPECT_EQ(MakePortFolder(dir.File("new/data/"), "sim1"), "");  // the data directory too
  EXPECT_TRUE(fs::is_directory(dir.File("new/data/sim1")));
  EXPECT_EQ(MakePortFolder(dir.File("new/data/"), "sim1"), "");
}

}  // namespace
}  // namespace tvu::testing
