// The line reader: every line comes out as it is in the file, LF or CR LF taken off, whatever
// the size of the read buffer; a line longer than the limit is reported too long wherever it
// falls relative to the buffer's edge; a read failure is an error naming the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file_error.h"
#include "base/line_reader.h"
#include "tests/support/test_file_system.h"
#include "base/text_reader.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::TempDir;

struct Line {
  std::string text;
  bool too_long;
  bool operator==(const Line&) const = default;
};

std::vector<Line> ReadAll(const std::string& path, std::size_t max_line, std::size_t buffer) {
  LineReader r(max_line, buffer);
  r.Open(path);
  std::vector<Line> out;
  std::string_view line;
  while (r.Next(line)) out.push_back({std::string(line), r.too_long()});
  return out;
}

TEST(LineReader, LineEndsAndTheLastLineWithoutOne) {
  TempDir d;
  d.Write("t.txt", "one\r\ntwo\n\nthree\r\n\rfour");
  for (std::size_t buffer : {1, 2, 3, 5, 7, 64, 1 << 18}) {
    EXPECT_EQ(ReadAll(d.File("t.txt"), 100, buffer),
              (std::vector<Line>{{"one", false}, {"two", false}, {"", false}, {"three", false}, {"\rfour", false}}))
        << buffer;
  }
  d.Write("e.txt", "");
  EXPECT_TRUE(ReadAll(d.File("e.txt"), 100, 4).empty());
}

// The same line, moved along the file one character at a time so that it starts, ends and
// straddles the buffer's edge at every offset, gets the same verdict each time.
TEST(LineReader, ALongLineGetsTheSameVerdictWhereverItStands) {
  constexpr std::size_t kMax = 12;
  constexpr std::size_t kBuffer = 16;
  TempDir d;
  for (const std::size_t length : {kMax - 1, kMax, kMax + 1, 3 * kBuffer}) {
    for (const char* eol : {"\n", "\r\n"}) {
      for (std::size_t shift = 0; shift < 2 * kBuffer; ++shift) {
        const std::string pad(shift, 'p');
        std::string line;
        for (std::size_t i = 0; i < length; ++i) line.push_back(static_cast<char>('a' + i % 26));
        d.Write("l.txt", pad + "\n" + line + eol + "end\n");
        const std::vector<Line> got = ReadAll(d.File("l.txt"), kMax, kBuffer);
        ASSERT_EQ(got.size(), 3u);
        const bool too_long = length > kMax;
        EXPECT_EQ(got[1], (Line{line.substr(0, kMax), too_long}))
            << "length " << length << ", shift " << shift << ", eol " << (eol[0] == '\r' ? "CRLF" : "LF");
        EXPECT_EQ(got[2], (Line{"end", false}));
      }
    }
  }
}

TEST(LineReader, ACarriageReturnAtTheBufferEdgeIsTakenOffWithItsLineFeed) {
  TempDir d;
  // "abc\r" fills the buffer exactly; the LF comes with the next read.
  d.Write("cr.txt", "abc\r\nxy\r\n");
  EXPECT_EQ(ReadAll(d.File("cr.txt"), 3, 4), (std::vector<Line>{{"abc", false}, {"xy", false}}));
}

TEST(LineReader, AReadFailureIsAFileErrorNamingTheFile) {
  TempDir d;
  d.Write("r.txt", std::string(100, 'x') + "\n");
  TestFileSystem fs;
  fs.FailOn(FileOp::Read, "r.txt", 2);
  FileSystemOverride use(fs);
  LineReader r(LineReader::kNoLimit, 16);
  r.Open(d.File("r.txt"));
  std::string_view line;
  try {
    r.Next(line);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), d.File("r.txt"));
    EXPECT_NE(std::string(e.what()).find("cannot read file"), std::string::npos) << e.what();
  }
}

TEST(TextReader, KeepsLongLinesWhole) {
  TempDir d;
  const std::string long_line(100000, 'L');
  d.Write("s.txt", long_line + "\r\nnext");
  TextReader r;
  r.Open(d.File("s.txt"));
  std::string line;
  ASSERT_TRUE(r.ReadLine(line));
  EXPECT_EQ(line, long_line);
  EXPECT_FALSE(r.Eof());
  ASSERT_TRUE(r.ReadLine(line));
  EXPECT_EQ(line, "next");
  EXPECT_TRUE(r.Eof());
  EXPECT_FALSE(r.ReadLine(line));
}

}  // namespace
}  // namespace tvu
