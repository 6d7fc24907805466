// Outputs written whole or not at all: the bytes go to a temporary file beside the output and
// are renamed into place only when flushed and closed; a failure at any step leaves the old
// file as it was and no temporary file behind; a symbolic link is replaced, never written
// through; an output that is the input file itself is refused. The test file system fails the
// chosen call.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/byte_file.h"
#include "base/file_error.h"
#include "tests/support/test_file_system.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::size_t FilesIn(const TempDir& d) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator()));
}

void WriteOutput(ByteFile& f, const std::string& bytes) {
  f.Write(bytes.data(), bytes.size());
}

TEST(ByteFileOutput, TheOldFileStaysUntilTheNewOneIsCommitted) {
  TempDir d;
  d.Write("X.TVU", "old");
  ByteFile f;
  f.Assign(d.File("X.TVU"));
  f.RewriteOutput();
  EXPECT_TRUE(f.writing_output());
  WriteOutput(f, "new bytes");
  EXPECT_EQ(d.Read("X.TVU"), "old");
  EXPECT_EQ(FilesIn(d), 2u);  // the temporary file sits beside the output
  EXPECT_FALSE(f.created());
  f.Commit();
  EXPECT_FALSE(f.IsOpen());
  EXPECT_FALSE(f.writing_output());
  EXPECT_TRUE(f.created());
  EXPECT_EQ(d.Read("X.TVU"), "new bytes");
  EXPECT_EQ(FilesIn(d), 1u);
}

TEST(ByteFileOutput, DiscardOrDestructionLeavesTheOldFileAndNoTemporaryFile) {
  TempDir d;
  d.Write("X.BIN", "old");
  {
    ByteFile f;
    f.Assign(d.File("X.BIN"));
    f.RewriteOutput();
    WriteOutput(f, "half");
    f.Discard();
    EXPECT_FALSE(f.writing_output());
    EXPECT_FALSE(f.created());
  }
  {
    ByteFile f;
    f.Assign(d.File("X.BIN"));
    f.RewriteOutput();
    WriteOutput(f, "half");
  }  // never committed
  EXPECT_EQ(d.Read("X.BIN"), "old");
  EXPECT_EQ(FilesIn(d), 1u);
}

struct FailCase {
  const char* name;
  FileOp op;
  const char* words;  // in the error
};
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class OutputFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(OutputFailure, LeavesTheOldFileAndNoTemporaryFile) {
  TempDir d;
  d.Write("X.TVU", "old");
  TestFileSystem files;
  files.FailOn(GetParam().op, "X.TVU");
  FileSystemOverride use(files);
  ByteFile f;
  f.Assign(d.File("X.TVU"));
  try {
    f.RewriteOutput();
    WriteOutput(f, std::string(1000, 'n'));
    f.Commit();
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), d.File("X.TVU"));
    EXPECT_NE(std::string(e.what()).find(GetParam().words), std::string::npos) << e.what();
  }
  EXPECT_EQ(files.failures(), 1);
  f.Discard();
  EXPECT_EQ(d.Read("X.TVU"), "old");
  EXPECT_EQ(FilesIn(d), 1u);
  EXPECT_FALSE(f.created());
}

INSTANTIATE_TEST_SUITE_P(
    Ops, OutputFailure,
    ::testing::Values(FailCase{"Create", FileOp::Open, "cannot create file"},
                      FailCase{"Write", FileOp::Write, "cannot write file: No space left on device"},
                      FailCase{"Flush", FileOp::Flush, "cannot write file: No space left on device"},
                      FailCase{"Close", FileOp::Close, "cannot close file"},
                      FailCase{"Rename", FileOp::Rename, "cannot put the file in place"}),
    [](const auto& info) { return std::string(info.param.name); });

// Windows leaves who may write a file to its access lists, so no file there is known to be the
// user's alone, and an output is always put in place anew: the keeping is a POSIX matter.
#ifndef _WIN32
// An output with the bytes of the user's file already in place leaves that file alone: no flush,
// no rename; a byte that differs (or another size) puts the new file in place as before.
struct SameCase {
  const char* name;
  std::string old_bytes;
  std::string new_bytes;
  bool kept;
};
void PrintTo(const SameCase& c, std::ostream* os) { *os << c.name; }

class OutputInPlace : public ::testing::TestWithParam<SameCase> {};

TEST_P(OutputInPlace, IsKeptOnlyWhenEveryByteIsTheSame) {
  const SameCase& c = GetParam();
  TempDir d;
  d.Write("X.BIN", c.old_bytes);
  struct stat before {};
  ASSERT_EQ(::stat(d.File("X.BIN").c_str(), &before), 0);
  TestFileSystem files;
  FileSystemOverride use(files);
  ByteFile f;
  f.Assign(d.File("X.BIN"));
  f.RewriteOutput();
  WriteOutput(f, c.new_bytes);
  f.Flush();
  f.Close();
  f.Commit();
  EXPECT_EQ(d.Read("X.BIN"), c.new_bytes);
  EXPECT_EQ(FilesIn(d), 1u);
  EXPECT_TRUE(f.created());
  struct stat after {};
  ASSERT_EQ(::stat(d.File("X.BIN").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino == before.st_ino, c.kept);
  EXPECT_EQ(files.Calls(FileOp::Rename), c.kept ? 0 : 1);
  EXPECT_EQ(files.Calls(FileOp::Flush), c.kept ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputInPlace,
    ::testing::Values(SameCase{"Same", std::string(200000, '\xFF') + "end", std::string(200000, '\xFF') + "end", true},
                      SameCase{"LastByteDiffers", std::string(200000, '\xFF') + "end", std::string(200000, '\xFF') + "enD", false},
                      SameCase{"MiddleDiffers", std::string(100000, 'a') + "b" + std::string(99999, 'a'),
                               std::string(100000, 'a') + "c" + std::string(99999, 'a'), false},
                      SameCase{"Longer", "abc", "abcd", false},
                      SameCase{"Shorter", "abcd", "abc", false},
                      SameCase{"Empty", "", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

#endif  // _WIN32

// An image written whole and then patched in place (a record at a time) comes out as written,
// whatever part of it the file in place shared.
TEST(ByteFileOutput, APatchAfterTheSameBytesComesOutWhole) {
  TempDir d;
  const std::string old_bytes(300000, '\xFF');
  d.Write("X.BIN", old_bytes);
  ByteFile f;
  f.Assign(d.File("X.BIN"));
  f.RewriteOutput();
  WriteOutput(f, old_bytes);
  EXPECT_EQ(f.Size(), 300000);
  f.Seek(1000);
  WriteOutput(f, "patch");
  f.Seek(0);
  char first[4];
  f.Read(first, 4);
  EXPECT_EQ(std::string(first, 4), "\xFF\xFF\xFF\xFF");
  f.Commit();
  std::string expected = old_bytes;
  expected.replace(1000, 5, "patch");
  EXPECT_EQ(d.Read("X.BIN"), expected);
  EXPECT_EQ(FilesIn(d), 1u);
}

#ifndef _WIN32
TEST(ByteFileOutput, AFileOthersMayWriteIsReplacedEvenWithTheSameBytes) {
  TempDir d;
  d.Write("X.TVU", "same");
  fs::permissions(d.File("X.TVU"), fs::perms::group_write, fs::perm_options::add);
  TestFileSystem files;
  FileSystemOverride use(files);
  ByteFile f;
  f.Assign(d.File("X.TVU"));
  f.RewriteOutput();
  WriteOutput(f, "same");
  f.Commit();
  EXPECT_EQ(files.Calls(FileOp::Rename), 1);
  EXPECT_EQ((fs::status(d.File("X.TVU")).permissions() & fs::perms::group_write), fs::perms::none);
}
#endif  // _WIN32

TEST(ByteFileOutput, ASymbolicLinkIsReplacedNotWrittenThrough) {
  TempDir d;
  d.Write("elsewhere", "precious");
  fs::create_symlink(d.File("elsewhere"), d.File("fw.BIN"));
  ByteFile f;
  f.Assign(d.File("fw.BIN"));
  f.RewriteOutput(d.File("fw.h86"));
  WriteOutput(f, "image");
  f.Commit();
  EXPECT_EQ(d.Read("elsewhere"), "precious");
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(d.File("fw.BIN"))));
  EXPECT_EQ(d.Read("fw.BIN"), "image");
}

TEST(ByteFileOutput, AnOutputThatIsTheInputFileItselfIsRefused) {
  TempDir d;
  d.Write("fw.h86", ":00000001FF\n");
  ASSERT_EQ(link(d.File("fw.h86").c_str(), d.File("fw.BIN").c_str()), 0);  // the same file under two names
  ByteFile f;
  f.Assign(d.File("fw.BIN"));
  try {
    f.RewriteOutput(d.File("fw.h86"));
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("would overwrite the input file"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(d.Read("fw.h86"), ":00000001FF\n");
  EXPECT_EQ(FilesIn(d), 2u);
}

// A link to the input is another name, not the input: it is replaced and the input stays.
TEST(ByteFileOutput, ALinkToTheInputIsReplacedAndTheInputStays) {
  TempDir d;
  d.Write("fw.h86", ":00000001FF\n");
  fs::create_symlink("fw.h86", d.File("fw.BIN"));
  ByteFile f;
  f.Assign(d.File("fw.BIN"));
  f.RewriteOutput(d.File("fw.h86"));
  WriteOutput(f, std::string(64, '\xFF'));
  f.Commit();
  EXPECT_EQ(d.Read("fw.h86"), ":00000001FF\n");
  EXPECT_EQ(d.Read("fw.BIN"), std::string(64, '\xFF'));
}

TEST(TestFileSystem, FailsTheChosenCallByCountOrByName) {
  TempDir d;
  d.Write("a", std::string(10, 'a'));
  d.Write("b", std::string(10, 'b'));
  TestFileSystem files;
  files.FailAt(FileOp::Read, 3);          // the third read of any file
  files.FailOn(FileOp::Read, "/b", 2);    // the second read of b
  FileSystemOverride use(files);
  ByteFile a, b;
  a.Assign(d.File("a"));
  b.Assign(d.File("b"));
  a.Reset();
  b.Reset();
  char c;
  a.Read(&c, 1);                                // read 1
  b.Read(&c, 1);                                // read 2 (b's first)
  EXPECT_THROW(a.Read(&c, 1), FileError);       // read 3
  EXPECT_THROW(b.Read(&c, 1), FileError);       // b's second
  a.Read(&c, 1);                                // each rule fires once
  b.Read(&c, 1);
  EXPECT_EQ(files.failures(), 2);
  EXPECT_EQ(files.Calls(FileOp::Read), 6);
  EXPECT_EQ(files.Calls(FileOp::Read, "/b"), 3);
}

}  // namespace
}  // namespace tvu
