// The capture log against names another user could plant in its place (POSIX file types).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/file_error.h"
#include "capture/capture_log.h"

namespace tvu {
namespace {

namespace fs = std::filesystem;

class CaptureLogPlanted : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "tvu-planted-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    root_ = templ;
    dir_ = templ + "/";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string LogPath() const { return dir_ + "Capture.txt"; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string root_;
  std::string dir_;
  ManualClock clock_;
  CaptureLog log_{clock_};
};

// A link in the log's place, to a file the user may write or to one that is not there: capture
// stays off, nothing is written through it and the message says why.
TEST_F(CaptureLogPlanted, LinkInTheLogsPlaceIsNotFollowed) {
  const std::string victim = root_ + "/victim.txt";
  for (const bool victim_there : {true, false}) {
    SCOPED_TRACE(victim_there ? "to a file" : "dangling");
    fs::remove(victim);
    fs::remove(LogPath());
    if (victim_there) std::ofstream(victim) << "keep";
    fs::create_symlink(victim, LogPath());
    try {
      log_.ToggleCapture(dir_);
      ADD_FAILURE() << "capture started through a link";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find("symbolic link"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(log_.On());
    if (victim_there) {
      EXPECT_EQ(Read(victim), "keep");
    } else {
      EXPECT_FALSE(fs::exists(victim));
    }
    EXPECT_TRUE(fs::is_symlink(LogPath()));
  }
}

// A FIFO in the log's place would hold the open for ever; it is refused at once.
TEST_F(CaptureLogPlanted, FifoInTheLogsPlaceIsRefused) {
  ASSERT_EQ(mkfifo(LogPath().c_str(), 0600), 0);
  EXPECT_THROW(log_.ToggleCapture(dir_), FileError);
  EXPECT_FALSE(log_.On());
}

// The user's own log in a shared sticky folder (the system's temporary directory) is appended to
// as anywhere else.
TEST_F(CaptureLogPlanted, OwnLogInAStickySharedFolderIsAppended) {
  ASSERT_EQ(::chmod(root_.c_str(), 01777), 0);
  std::ofstream(LogPath()) << "old\r\n";
  log_.ToggleCapture(dir_);
  ASSERT_TRUE(log_.On());
  log_.CloseCapture();
  EXPECT_EQ(Read(LogPath()), "old\r\n[start]\r\n");
}

}  // namespace
}  // namespace tvu
