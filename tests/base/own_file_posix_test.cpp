// The program's own files: which folders and files another user could steer, and opens that
// never follow a link in the file's place.
#include "base/own_file.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "base/byte_file.h"
#include "base/file_error.h"
#include "base/file_system.h"

namespace tvu {
namespace {

namespace fs = std::filesystem;

class OwnFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "tvu-own-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    root_ = templ;
    folder_ = root_ + "/data";
    fs::create_directory(folder_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Another user's id: nobody's, when the tests run as root and may give files away.
  static std::optional<uid_t> OtherUser() {
    if (geteuid() != 0) return std::nullopt;
    const passwd* pw = getpwnam("nobody");
    if (pw == nullptr) return std::nullopt;
    return pw->pw_uid;
  }
  static std::string Refusal(const std::string& path, bool file) {
    try {
      file ? CheckOwnFile(path) : CheckOwnFolder(path);
    } catch (const FileError& e) {
      return e.what();
    }
    return {};
  }
  std::string File() const { return folder_ + "/Capture.txt"; }

  std::string root_;
  std::string folder_;
};

struct FolderCase {
  const char* name;
  mode_t mode;
  bool refused;
  const char* why;  // a part of the refusal
};

// The folder's own mode decides; its owner is the user.
TEST_F(OwnFile, FolderModes) {
  const FolderCase cases[] = {
      {"private", 0700, false, ""},
      {"readable by all", 0755, false, ""},
      {"group may write", 0775, true, "other users may write"},
      {"all may write", 0777, true, "other users may write"},
      {"sticky, all may write", 01777, false, ""},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::chmod(folder_.c_str(), c.mode), 0);
    const std::string refusal = Refusal(folder_ + "/", false);
    EXPECT_EQ(!refusal.empty(), c.refused) << refusal;
    EXPECT_NE(refusal.find(c.why), std::string::npos) << refusal;
    EXPECT_EQ(!Refusal(File(), true).empty(), c.refused);
  }
}

TEST_F(OwnFile, FolderThatIsNotThereIsLeftToTheOpen) {
  EXPECT_EQ(Refusal(root_ + "/missing/", false), "");
  EXPECT_EQ(Refusal(root_ + "/missing/Capture.txt", true), "");
}

TEST_F(OwnFile, LinkInTheFilesPlaceIsRefused) {
  std::ofstream(root_ + "/victim") << "keep";
  fs::create_symlink(root_ + "/victim", File());
  EXPECT_NE(Refusal(File(), true).find("symbolic link"), std::string::npos);
  EXPECT_THROW(std::fclose(OpenOwnFileForAppend(File(), "cannot open")), FileError);
  std::ifstream in(root_ + "/victim");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
}

// A link to the user's own folder is the user's choice of data directory.
TEST_F(OwnFile, OwnLinkToAnOwnFolderIsTaken) {
  fs::create_directory_symlink(folder_, root_ + "/link");
  EXPECT_EQ(Refusal(root_ + "/link/", false), "");
}

TEST_F(OwnFile, FolderOfAnotherUserIsRefused) {
  const auto other = OtherUser();
  if (!other) GTEST_SKIP() << "needs root to make a folder another user's";
  ASSERT_EQ(::chown(folder_.c_str(), *other, static_cast<gid_t>(-1)), 0);
  EXPECT_NE(Refusal(folder_, false).find("belongs to another user (nobody)"), std::string::npos);
  // ... and a link of another user's to a folder of the user's own, planted as a folder.
  ASSERT_EQ(::chown(folder_.c_str(), 0, static_cast<gid_t>(-1)), 0);
  fs::create_directory_symlink(folder_, root_ + "/planted");
  ASSERT_EQ(::lchown((root_ + "/planted").c_str(), *other, static_cast<gid_t>(-1)), 0);
  EXPECT_NE(Refusal(root_ + "/planted/", false).find("symbolic link of another user's"), std::string::npos);
}

// In a shared sticky folder only the user's own file is taken: one another user made first
// (to read the log, or to have it written where that user wants) is refused.
TEST_F(OwnFile, FileOfAnotherUserInAStickyFolderIsRefused) {
  const auto other = OtherUser();
  if (!other) GTEST_SKIP() << "needs root to make a file another user's";
  ASSERT_EQ(::chmod(folder_.c_str(), 01777), 0);
  std::ofstream(File()) << "planted";
  ASSERT_EQ(::chown(File().c_str(), *other, static_cast<gid_t>(-1)), 0);
  EXPECT_NE(Refusal(File(), true).find("belongs to another user (nobody)"), std::string::npos);
  EXPECT_THROW(OpenOwnFileForAppend(File(), "cannot open"), FileError);
  // In a folder of the user's own that nobody else may write, the file's owner does not matter.
  ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
  EXPECT_EQ(Refusal(File(), true), "");
}

TEST_F(OwnFile, AppendCreatesAndAppends) {
  for (const char* text : {"one\n", "two\n"}) {
    std::FILE* f = OpenOwnFileForAppend(File(), "cannot open");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
  }
  std::ifstream in(File());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "one\ntwo\n");
}

// The seam's read that never follows a link: a link gives ELOOP, a FIFO EINVAL at once (an
// ordinary open would wait for a writer), a regular file reads.
TEST_F(OwnFile, ReadNoLinkOpensOnlyARegularFile) {
  const std::string file = folder_ + "/commsUP.txt";
  std::ofstream(file) << "3,38400\r\n";
  fs::create_symlink(file, folder_ + "/link");
  ASSERT_EQ(mkfifo((folder_ + "/fifo").c_str(), 0600), 0);
  EXPECT_NE(RealFileSystem().Open(file, OpenMode::ReadNoLink), nullptr);
  errno = 0;
  EXPECT_EQ(RealFileSystem().Open(folder_ + "/link", OpenMode::ReadNoLink), nullptr);
  EXPECT_EQ(errno, ELOOP);
  const auto before = std::chrono::steady_clock::now();
  errno = 0;
  EXPECT_EQ(RealFileSystem().Open(folder_ + "/fifo", OpenMode::ReadNoLink), nullptr);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
  EXPECT_NE(RealFileSystem().Open(folder_ + "/link", OpenMode::Read), nullptr);  // inputs may be links
}

}  // namespace
}  // namespace tvu
