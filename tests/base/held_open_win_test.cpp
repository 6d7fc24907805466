// A file another program holds open on Windows (a viewer, an editor, a terminal program that
// shares no deletion) cannot be replaced: the output says so and names the file, not
// "Permission denied", and the file stays as it was.
#include <fcntl.h>
#include <io.h>
#include <share.h>

#include <gtest/gtest.h>

#include <string>

#include "base/byte_file.h"
#include "base/file_error.h"
#include "base/file_system.h"
#include "base/utf8_path.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::TempDir;

// The file open as most programs open it: the C library's sharing leaves reading and writing
// to others, never deletion (what a rename over it needs).
class HeldOpen {
 public:
  explicit HeldOpen(const std::string& path) {
    if (_wsopen_s(&fd_, Utf8Path(path).c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0) != 0) fd_ = -1;
  }
  ~HeldOpen() { Release(); }
  bool ok() const { return fd_ >= 0; }
  void Release() {
    if (fd_ >= 0) _close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

std::string Commit(const std::string& path, const std::string& content) {
  ByteFile out;
  out.Assign(path);
  out.RewriteOutput();
  out.Write(content.data(), content.size());
  try {
    out.Commit();
  } catch (const FileError& e) {
    return e.what();
  }
  return {};
}

TEST(HeldOpenFile, AnOutputOverAFileAnotherProgramHasOpenSaysSoAndNamesIt) {
  TempDir d;
  const std::string path = d.File("fw.TVU");
  d.Write("fw.TVU", "old");
  EXPECT_FALSE(HeldOpenElsewhere(path));
  EXPECT_FALSE(HeldOpenElsewhere(d.File("none.TVU")));
  HeldOpen viewer(path);
  ASSERT_TRUE(viewer.ok());
  EXPECT_TRUE(HeldOpenElsewhere(path));
  EXPECT_EQ(Commit(path, "new"),
            path + ": cannot put the file in place: another program has the file open; close it there and try again");
  EXPECT_EQ(d.Read("fw.TVU"), "old");
  viewer.Release();
  EXPECT_FALSE(HeldOpenElsewhere(path));
  EXPECT_EQ(Commit(path, "new"), "");
  EXPECT_EQ(d.Read("fw.TVU"), "new");
}

}  // namespace
}  // namespace tvu
