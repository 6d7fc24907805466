// File names with accents and with characters outside any one code page, given as UTF-8 as the
// program keeps them: every file operation finds, makes and names exactly that file. On Windows
// this is the wide-character API at work; a narrow call would make or look for another name.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "base/byte_file.h"
#include "base/file_system.h"
#include "base/own_file.h"
#include "base/platform_paths.h"
#include "base/text_reader.h"
#include "base/utf8_path.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::TempDir;

// The names in the directory, as UTF-8.
std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(Utf8Path(dir))) names.insert(Utf8String(e.path().filename()));
  return names;
}

class Utf8Names : public ::testing::TestWithParam<const char*> {};

TEST_P(Utf8Names, EveryFileOperationUsesTheNameAsGiven) {
  TempDir tmp;
  const std::string dir = tmp.path() + "Jos\xC3\xA9/";  // "José"
  ASSERT_TRUE(EnsureDirectory(dir));
  EXPECT_TRUE(DirectoryExists(dir));
  EXPECT_TRUE(UsableDirectory(dir));
  EXPECT_EQ(Names(tmp.path()), std::set<std::string>{"Jos\xC3\xA9"});

  const std::string name = GetParam();
  const std::string path = dir + name;
  ByteFile out;
  out.Assign(path);
  out.RewriteOutput();
  out.Write("line 1\r\nline 2\r\n", 16);
  out.Commit();
  EXPECT_TRUE(FileExists(path));
  EXPECT_EQ(Names(dir), std::set<std::string>{name});

  TextReader text;
  text.Open(path);
  std::string line;
  ASSERT_TRUE(text.ReadLine(line));
  EXPECT_EQ(line, "line 1");
  text.Close();
  text.OpenOwn(path);
  ASSERT_TRUE(text.ReadLine(line));
  text.Close();

  ByteFile in;
  in.Assign(path);
  in.Reset();
  EXPECT_EQ(in.Size(), 16);
  in.Close();

  std::FILE* log = OpenOwnFileForAppend(dir + "Capture-" + name, "cannot open");
  ASSERT_NE(log, nullptr);
  std::fclose(log);
  EXPECT_EQ(Names(dir), (std::set<std::string>{name, "Capture-" + name}));

  EXPECT_TRUE(CurrentFileSystem().Rename(path, path + ".old"));
  EXPECT_TRUE(FileExists(path + ".old"));
  DeleteFileIfPresent(path + ".old");
  DeleteFileIfPresent(dir + "Capture-" + name);
  EXPECT_TRUE(Names(dir).empty());
}

INSTANTIATE_TEST_SUITE_P(Names, Utf8Names,
                         ::testing::Values("x\xC3\xA9.h86",                            // "xé.h86"
                                           "\xE5\x9B\xBA\xE4\xBB\xB6\xCE\xB1\xCE\xB2.h86"),  // CJK and Greek
                         [](const auto& info) { return info.index == 0 ? std::string("Accent") : std::string("OutsideTheCodePage"); });

}  // namespace
}  // namespace tvu
