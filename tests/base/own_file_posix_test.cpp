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

std::string OutputRefusal(const std::string& folder) {
  try {
    CheckOutputFolder(folder);
  } catch (const FileError& e) {
    return e.what();
  }
  return {};
}

struct OutputFolderCase {
  const char* name;
  mode_t above;   // the folder the output folder is in
  mode_t folder;  // 0: the output folder is not there yet
  const char* why;  // a part of the refusal; empty: taken
};

// The output folder holds the user's results: no other user may write in it, not even in a
// sticky one, nor replace it from a folder above it.
TEST_F(OwnFile, OutputFolderModes) {
  const OutputFolderCase cases[] = {
      {"private", 0755, 0700, ""},
      {"readable by all", 0755, 0755, ""},
      {"group may write", 0755, 0775, "other users may write in this folder"},
      {"sticky, all may write", 0755, 01777, "other users may write in this folder"},
      {"in a sticky folder all may write in", 01777, 0700, ""},
      {"in a folder all may write in", 0777, 0700, "other users may write in this folder and it is not sticky"},
      {"to be made in a sticky folder", 01777, 0, ""},
      {"to be made in a folder all may write in", 0777, 0, "other users may write in this folder and it is not sticky"},
  };
  const std::string out = folder_ + "/out";
  for (const OutputFolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all(out, ec);
    if (c.folder != 0) {
      fs::create_directory(out);
      ASSERT_EQ(::chmod(out.c_str(), c.folder), 0);
    }
    ASSERT_EQ(::chmod(folder_.c_str(), c.above), 0);
    const std::string refusal = OutputRefusal(out + "/");
    if (*c.why == '\0') {
      EXPECT_EQ(refusal, "");
    } else {
      EXPECT_NE(refusal.find(c.why), std::string::npos) << refusal;
    }
  }
  ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
}

// A link another user planted as the output folder, into a folder only root may enter, and a
// folder of the user's own below another user's.
TEST_F(OwnFile, OutputFolderAnotherUserControlsIsRefused) {
  const auto other = OtherUser();
  if (!other) GTEST_SKIP() << "needs root to make a link and a folder another user's";
  const std::string secret = root_ + "/root-only";
  fs::create_directory(secret);
  ASSERT_EQ(::chmod(secret.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(folder_.c_str(), 01777), 0);
  const std::string planted = folder_ + "/out";
  fs::create_directory_symlink(secret, planted);
  ASSERT_EQ(::lchown(planted.c_str(), *other, static_cast<gid_t>(-1)), 0);
  EXPECT_NE(OutputRefusal(planted).find(planted + ": the folder is a symbolic link of another user's (nobody)"),
            std::string::npos)
      << OutputRefusal(planted);
  const std::string theirs = root_ + "/theirs";
  fs::create_directories(theirs + "/mine");
  ASSERT_EQ(::chown(theirs.c_str(), *other, static_cast<gid_t>(-1)), 0);
  EXPECT_NE(OutputRefusal(theirs + "/mine").find(theirs + ": the folder belongs to another user (nobody)"),
            std::string::npos)
      << OutputRefusal(theirs + "/mine");
  EXPECT_NE(OutputRefusal(theirs + "/to-be-made").find("belongs to another user (nobody)"), std::string::npos);
}

std::string PortRefusal(const std::string& path) {
  try {
    CheckLinksToDevice(path);
  } catch (const FileError& e) {
    return e.what();
  }
  return {};
}

// The links on the way to a port: the user's own in a folder no other user can change are
// followed, whatever they lead to; a link to nothing is left to the open.
TEST_F(OwnFile, OwnLinksToADeviceAreFollowed) {
  fs::create_symlink("/dev/null", folder_ + "/unit");
  fs::create_symlink("unit", folder_ + "/again");  // relative, through a second link
  fs::create_symlink(root_ + "/nothing", folder_ + "/dangling");
  for (const std::string name : {"unit", "again", "dangling"}) EXPECT_EQ(PortRefusal(folder_ + "/" + name), "") << name;
  EXPECT_EQ(PortRefusal("/dev/null"), "");
  // A sticky folder all may write in (/tmp): only the user may remove or replace the user's link.
  ASSERT_EQ(::chmod(folder_.c_str(), 01777), 0);
  EXPECT_EQ(PortRefusal(folder_ + "/again"), "");
  // Without the sticky bit any user could put another link in its place.
  ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0);
  EXPECT_NE(PortRefusal(folder_ + "/unit").find(folder_ + ": other users may write in this folder and it is not sticky"),
            std::string::npos)
      << PortRefusal(folder_ + "/unit");
  ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
}

TEST_F(OwnFile, ALinkToADeviceAnotherUserControlsIsRefused) {
  const auto other = OtherUser();
  if (!other) GTEST_SKIP() << "needs root to make a link another user's";
  ASSERT_EQ(::chmod(folder_.c_str(), 01777), 0);
  const std::string unit = folder_ + "/unit";
  fs::create_symlink("/dev/null", unit);
  ASSERT_EQ(::lchown(unit.c_str(), *other, static_cast<gid_t>(-1)), 0);
  EXPECT_NE(PortRefusal(unit).find(unit + ": the symbolic link belongs to another user (nobody)"), std::string::npos)
      << PortRefusal(unit);
  // ... also as the second link on the way.
  fs::create_symlink(unit, root_ + "/mine");
  EXPECT_NE(PortRefusal(root_ + "/mine").find(unit + ": the symbolic link belongs to another user"), std::string::npos);
  // The user's own link in another user's folder: that user may replace it.
  const std::string theirs = root_ + "/theirs";
  fs::create_directory(theirs);
  fs::create_symlink("/dev/null", theirs + "/unit");
  ASSERT_EQ(::chown(theirs.c_str(), *other, static_cast<gid_t>(-1)), 0);
  EXPECT_NE(PortRefusal(theirs + "/unit").find(theirs + ": the folder belongs to another user (nobody)"),
            std::string::npos);
  // The user's own link into another user's folder: that user decides what is there.
  std::ofstream(theirs + "/device") << "";
  fs::create_symlink(theirs + "/device", folder_ + "/into");
  EXPECT_NE(PortRefusal(folder_ + "/into").find(theirs + ": the folder belongs to another user (nobody)"),
            std::string::npos)
      << PortRefusal(folder_ + "/into");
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
