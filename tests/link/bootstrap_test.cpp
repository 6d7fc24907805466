// Bootstrap lines and loaders: hexadecimal text to bytes on the line, and each boot block line
// in Loader 2's record format with the answer the loader must give for it.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "base/file_error.h"
#include "firmware/unit_images.h"
#include "link/bootstrap.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::RunFixture;
using testing::TempDir;

// Drives the two steps of the bootstrap against a test port. NextBootLine takes the next Intel HEX
// line, puts the loader's form of it in LoaderText and returns the answer byte to expect;
// SendHexText then turns such digits into bytes on the line. The position in the image lives in
// the shared run variables, so these must be set back before a first line is taken. The answer
// makes the 8-bit sum of the bytes sent come to zero.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

class Bootstrap : public ::testing::Test {
 protected:
  void SetUp() override {
    f.OpenPort(19200);
    f.capture.ToggleCapture(dir.path());
    ASSERT_TRUE(f.capture.On());
    // Empties what opening the port may have written, so each test sees its own bytes alone.
    f.TakeWritten();
  }
  // The engine's preparation before the first line.
  void StartLines(std::vector<std::string> memo) {
    boot = std::move(memo);
    f.v.LineNumber = 0;
    // The index moves on before a line is read, so -1 makes the first line number 0. HexEndSeen
    // must be cleared too, since once it is set no further line is read.
    f.v.MemoLineIndex = -1;
    f.v.HexEndSeen = false;
  }
  TempDir dir;
  RunFixture f;
  std::vector<std::string> boot;
};

TEST_F(Bootstrap, SendHexTextSendsEachPairAsOneByte) {
  f.v.RxText = "left over";
  SendHexText(f.c, "0A1bfF80");
  EXPECT_EQ(Bytes(f.TakeWritten()), (std::vector<std::uint8_t>{0x0A, 0x1B, 0xFF, 0x80}));
  EXPECT_TRUE(f.v.RxText.empty());
  EXPECT_EQ(f.capture.LastCaptureText(), "[out]0A1bfF80");
}

TEST_F(Bootstrap, SendHexTextIgnoresALastUnpairedDigit) {
  SendHexText(f.c, "12345");
  EXPECT_EQ(Bytes(f.TakeWritten()), (std::vector<std::uint8_t>{0x12, 0x34}));
}

TEST_F(Bootstrap, SendHexTextWithAnEmptyTextDoesNothing) {
  f.v.RxText = "U";
  f.c.CaptureWrite("before", "[pn]");
  // An empty text must leave RxText and the capture alone, whereas any other text clears RxText
  // first. This case occurs in practice: a record type the loader has no form for gives an empty
  // LoaderText.
  SendHexText(f.c, "");
  EXPECT_EQ(f.TakeWritten(), "");
  EXPECT_EQ(f.v.RxText, "U");
  EXPECT_EQ(f.capture.LastCaptureText(), "[pn]before");
}

TEST_F(Bootstrap, SendHexTextStopsAtAPairThatIsNotHexadecimal) {
  // Pairs are converted and sent one at a time, so 12 is already on the line when G4 throws, and
  // 34 is never reached.
  EXPECT_THROW(SendHexText(f.c, "12G434"), InputError);
  EXPECT_EQ(Bytes(f.TakeWritten()), (std::vector<std::uint8_t>{0x12}));
}

struct LineCase {
  const char* name;
  const char* line;
  const char* loader_text;
  std::uint8_t answer;
  bool end;
};
void PrintTo(const LineCase& t, std::ostream* os) { *os << t.name; }


// Bootstrap already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class BootLines : public Bootstrap, public ::testing::WithParamInterface<LineCase> {};

TEST_P(BootLines, GiveTheLoaderFormatAndTheAnswer) {
  const LineCase& t = GetParam();
  StartLines({t.line});
  const std::uint8_t answer = NextBootLine(f.c, boot);
  EXPECT_EQ(f.v.LoaderText, t.loader_text);
  EXPECT_EQ(answer, t.answer);
  EXPECT_EQ(f.v.HexEndSeen, t.end);
  EXPECT_EQ(f.v.LineNumber, 1);
  EXPECT_EQ(f.v.MemoLineIndex, 0);
  EXPECT_EQ(f.capture.LastCaptureText(), std::string("[mem]") + t.line);
  EXPECT_EQ(f.TakeWritten(), "");  // taking a line sends nothing by itself

  if (*t.loader_text == '\0') return;
  SendHexText(f.c, f.v.LoaderText);
  const std::string sent = f.TakeWritten();
  EXPECT_EQ(sent.size(), std::string(t.loader_text).size() / 2);
  // The cast matters where char is signed: without it 0xAA would be added as a negative number.
  const unsigned sum = std::accumulate(sent.begin(), sent.end(), 0u,
                                       [](unsigned s, char ch) { return s + static_cast<std::uint8_t>(ch); });
  EXPECT_EQ((sum + answer) & 0xFF, 0u) << "the answer is not the two's complement of the bytes sent";
}

// The loader's form puts the type first and drops the colon and the checksum. Data lines keep
// count, address and data, so their sum and checksum stay the same. An upper address line shrinks
// to its type and low address byte: 04 + 08 is 0x0C, so the answer is 0xF4, not the record's own
// F2. The end line becomes the single byte 01, answered by FF.
INSTANTIATE_TEST_SUITE_P(
    Table, BootLines,
    ::testing::Values(
        LineCase{"UpperAddress0000", ":020000040000FA", "0400", 0xFC, false},
        LineCase{"UpperAddress0008", ":020000040008F2", "0408", 0xF4, false},
        LineCase{"LowerCaseChecksum", ":020000040008f2", "0408", 0xF4, false},
        LineCase{"Data16Bytes", ":10000000AA9073DF95041F6327055968740410C212",
                 "00100000AA9073DF95041F6327055968740410C2", 0x12, false},
        LineCase{"Data12Bytes", ":0C0000003B7E128FD2461E4687895DB4FD", "000C00003B7E128FD2461E4687895DB4",
                 0xFD, false},
        LineCase{"EndOfFile", ":00000001FF", "01", 0xFF, true},
        LineCase{"OtherTypeSendsNothing", ":0400000300001234B3", "", 0xB3, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bootstrap, DataLineOf16BytesIs40Digits) {
  StartLines({":10000000AA9073DF95041F6327055968740410C212"});
  NextBootLine(f.c, boot);
  EXPECT_EQ(f.v.LoaderText.size(), 40u);
}

TEST_F(Bootstrap, LinesAreTakenInOrderAndNoneAfterTheEnd) {
  StartLines({":020000040008F2", ":00000001FF"});
  EXPECT_EQ(NextBootLine(f.c, boot), 0xF4);
  EXPECT_EQ(NextBootLine(f.c, boot), 0xFF);
  EXPECT_TRUE(f.v.HexEndSeen);
  EXPECT_EQ(f.v.LineNumber, 2);
  // Past the end line nothing more is read (the memo has no third line to read).
  f.v.LineCheckChar = 0xFF;
  // After the end line a call still counts in LineNumber, but it keeps LoaderText and returns
  // LineCheckChar, which the test sets beforehand.
  EXPECT_EQ(NextBootLine(f.c, boot), 0xFF);
  EXPECT_EQ(f.v.LoaderText, "01");
  EXPECT_EQ(f.v.LineNumber, 3);
}

TEST_F(Bootstrap, AnImageWithoutItsEndLineIsAnError) {
  StartLines({":020000040008F2"});
  NextBootLine(f.c, boot);
  EXPECT_THROW(NextBootLine(f.c, boot), InputError);
}

// Over the boot block image the program carries: every line's answer is the two's complement
// of the 8-bit sum of what goes out for it, and the lines go out as the image holds them.
TEST_F(Bootstrap, EveryLineOfTheEmbeddedBootBlockIsAnsweredByTheSumOfItsBytes) {
  const std::vector<std::string>& image = firmware::BootBlockLines();
  ASSERT_FALSE(image.empty());
  StartLines(image);
  std::size_t lines = 0;
  // An image without an end line cannot loop here for ever: NextBootLine throws once the lines run
  // out.
  while (!f.v.HexEndSeen) {
    const std::uint8_t answer = NextBootLine(f.c, boot);
    ++lines;
    ASSERT_FALSE(f.v.LoaderText.empty()) << "line " << lines << " gives nothing to send: " << image[lines - 1];
    SendHexText(f.c, f.v.LoaderText);
    const std::string sent = f.TakeWritten();
    unsigned sum = 0;
    for (const char ch : sent) sum += static_cast<std::uint8_t>(ch);
    EXPECT_EQ(static_cast<std::uint8_t>(sum + answer), 0) << "line " << lines << ": " << image[lines - 1];
    EXPECT_NE(answer, 0) << "a zero answer never reaches RxText: line " << lines;
  }
  // Lines behind the end line would never be taken, which would leave the count below the size of
  // the image.
  EXPECT_EQ(lines, image.size()) << "the end line must be the last one";
}

}  // namespace
}  // namespace tvu
