// Input file preparation: names of the converted files, the extension's choice of the next
// state, block files checked and counted, .bin inputs of every size, and refused files.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/file_error.h"
#include "image/file_names.h"
#include "engine/input_preparation.h"
#include "image/input_file.h"
#include "tests/support/run_fixture.h"
#include "tests/support/upload_block.h"

namespace tvu {
namespace {

using testing::RunFixture;
using testing::TempDir;

// Checks how an input file's name and contents decide what the program does next. The name is
// split into extension and base, then PrepareInputFile runs on a fresh fixture, and the tests read
// the outcome from the run's variables, the window's controls and the files on disk. Hex inputs
// lead to filling an image, .BIN inputs to making a block file, and block files, once checked, to
// the upload. OpenBlockFile is also called directly, as for a repeated upload. Refused contents
// throw, leave the state Idle and put the reason in Label12.
struct NameCase {
  const char* input;
  const char* ext;
  const char* base;
};
// GoogleTest finds this through the argument's namespace and labels a failing case with its input
// name; without it the struct would be printed as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.input; }

class InputNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(InputNames, ExtensionAndBase) {
  const InputFileParts p = SplitInputFileName(GetParam().input);
  EXPECT_EQ(p.ext, GetParam().ext);
  EXPECT_EQ(p.base, GetParam().base);
}

// The extension comes back in upper case while the base keeps its own case and its directory. Only
// a dot in the last path component counts, with either slash as separator: "C:\FW.V30\MAIN.BIN"
// splits at ".BIN", and "fw.v30\MAIN" has no extension at all. Of several dots the last one
// decides, and a final dot is dropped from the base.
INSTANTIATE_TEST_SUITE_P(
    Names, InputNames,
    ::testing::Values(NameCase{"C:\\DATA\\MAIN.H86", "H86", "C:\\DATA\\MAIN"},
                      NameCase{"MAIN.H86", "H86", "MAIN"},
                      NameCase{"main.tvu", "TVU", "main"},
                      NameCase{"C:\\FW.V30\\MAIN.BIN", "BIN", "C:\\FW.V30\\MAIN"},
                      NameCase{"/home/op/fw.v30/main.mcs", "MCS", "/home/op/fw.v30/main"},
                      NameCase{"/home/op/fw.v30/main", "", "/home/op/fw.v30/main"},
                      NameCase{"./main", "", "./main"},
                      NameCase{"A:MAIN.h86", "H86", "A:MAIN"},
                      NameCase{"fw.v30\\MAIN", "", "fw.v30\\MAIN"},
                      NameCase{"main.tar.bin", "BIN", "main.tar"},
                      NameCase{"MAIN.TXT", "TXT", "MAIN"},
                      NameCase{"MAIN.", "", "MAIN"}));

// Writes a sound block file of `blocks` blocks, ending in the checksum of the 4 MiB image they make.
std::string SoundBlockFile(int blocks) {
  const auto n = static_cast<unsigned>(blocks);
  // The image is 32768 blocks of 128 bytes: n blocks hold 0x11 and the rest stay at 0xFF. With n =
  // 3 the low 16 bits of the sum are 0x9B00.
  const unsigned image_sum = 0xFFu * 128u * (32768u - n) + 0x11u * 128u * n;
  char trailer[8];
  // The zero padding matters: 200 blocks sum to 0x0800, and without it the trailer would be three
  // characters and the file length wrong.
  std::snprintf(trailer, sizeof trailer, "%04X", image_sum & 0xFFFFu);
  return testing::UploadBlockFile(blocks, [](int) { return std::uint8_t{0x11}; }, trailer);
}

TEST(PrepareInputFile, IntelHexNamesTheFilesBesideTheInputAndStartsState104) {
  RunFixture f;
  f.v.InputFileName = "C:\\DATA\\MAIN.H86";
  // Both controls start visible, so finding them hidden afterwards proves that the preparation hid
  // them.
  f.ui.Gauge.visible = true;
  f.ui.RunBox.visible = true;
  PrepareInputFile(f.c);
  EXPECT_EQ(f.v.FileExt.str(), "H86");
  EXPECT_EQ(f.v.BinFileName.str(), "C:\\DATA\\MAIN.BIN");
  EXPECT_EQ(f.v.BlockFileName.str(), "C:\\DATA\\MAIN.TVU");
  EXPECT_EQ(f.ui.Label8.caption, "Emptying binary file:  C:\\DATA\\MAIN.BIN ...");
  EXPECT_EQ(f.ui.Label12.caption, "Preparing input file, please wait ...");
  EXPECT_EQ(f.ui.Label12.font.color, kBlue);
  EXPECT_FALSE(f.ui.Gauge.visible);
  EXPECT_FALSE(f.ui.RunBox.visible);
  EXPECT_EQ(f.v.HelpTopic, 4);
  EXPECT_EQ(f.v.RunState, State::FillImage);
}

// The output names take the base as given, with no directory put in front, and an upper-case
// extension even when the input's is lower case.
TEST(PrepareInputFile, BareNamesStayBareAndMcsIsIntelHexToo) {
  RunFixture f;
  f.v.InputFileName = "main.mcs";
  PrepareInputFile(f.c);
  EXPECT_EQ(f.v.BinFileName.str(), "main.BIN");
  EXPECT_EQ(f.v.BlockFileName.str(), "main.TVU");
  EXPECT_EQ(f.v.RunState, State::FillImage);
}

TEST(PrepareInputFile, OtherExtensionLeadsToState102) {
  RunFixture f;
  f.v.InputFileName = "MAIN.TXT";
  PrepareInputFile(f.c);
  EXPECT_EQ(f.v.RunState, State::UnknownExtension);
  // Preparation only selects the state; the message appears, and the run returns to Idle, when the
  // engine performs that state.
  f.engine.Perform();
  EXPECT_EQ(f.ui.Label12.caption, "Unexpected file extension (TXT), choose another file");
  EXPECT_EQ(f.v.RunState, State::Idle);
}

TEST(PrepareInputFile, LowerCaseBlockFileIsCheckedCountedAndOpened) {
  RunFixture f;
  TempDir d;
  d.Write("main.tvu", SoundBlockFile(200));
  // 135 bytes for a block and four checksum digits at the end: 27004 bytes for 200 blocks.
  ASSERT_EQ(d.Read("main.tvu").size(), 135u * 200 + 4);
  f.v.InputFileName = d.File("main.tvu");
  f.v.UploadBaud = 57600;
  // An old caption, a visible Label10 and an offered repeat upload are set up first, so that the
  // checks below can tell they were cleared.
  f.ui.Label12.caption = "Port is open on Com 1 at 38400 baud";
  f.ui.Label10.visible = true;
  f.c.Offer([](Offers& o) { o.repeat_upload = true; });
  PrepareInputFile(f.c);
  EXPECT_EQ(f.v.RunState, State::ReadyToUpload);
  EXPECT_EQ(f.v.BlockTotal, 200);
  EXPECT_EQ(f.v.BlockFileName.str(), d.File("main.tvu"));
  EXPECT_TRUE(f.v.BlockFile.IsOpen());
  // The file must be left at its start, since the upload reads it from the first block.
  EXPECT_EQ(f.v.BlockFile.Pos(), 0);
  EXPECT_EQ(f.serial.Baudrate(), 57600);
  EXPECT_TRUE(f.ui.RunBox.visible);
  EXPECT_TRUE(f.ui.BtnStartRun.visible);
  EXPECT_FALSE(f.ui.BtnRepeatUpload.visible);
  EXPECT_FALSE(f.ui.Label10.visible);
  EXPECT_TRUE(f.ui.Label12.caption.empty());
  EXPECT_EQ(f.v.HelpTopic, 4);
}

TEST(PrepareInputFile, DamagedBlockFileIsRefusedWithTheBlockNumber) {
  RunFixture f;
  TempDir d;
  std::string s = SoundBlockFile(5);
  // Index 3 * 135 + 20 = 425 skips three whole blocks. Flipping one bit keeps the length right, so
  // only the block's checksum can give the damage away.
  s[3 * 135 + 20] ^= 0x01;  // a data byte of block 4
  d.Write("MAIN.TVU", s);
  f.v.InputFileName = d.File("MAIN.TVU");
  // The choice of a file is withdrawn beforehand, so the visible button below shows that the
  // refusal offers it again.
  f.c.Offer([](Offers& o) { o.choose_file = false; });
  EXPECT_THROW(PrepareInputFile(f.c), InputError);
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_NE(f.ui.Label12.caption.find("block 4: block checksum"), std::string::npos) << f.ui.Label12.caption;
  EXPECT_NE(f.ui.Label12.caption.find(d.File("MAIN.TVU")), std::string::npos);
  EXPECT_EQ(f.ui.Label12.font.color, kRed);
  EXPECT_TRUE(f.ui.BtnChooseFile.visible);
  // Either one hidden is enough, because the start button can be used only while it and its box
  // are both visible.
  EXPECT_FALSE(f.ui.BtnStartRun.visible && f.ui.RunBox.visible);
  EXPECT_FALSE(f.v.BlockFile.IsOpen());
}

TEST(PrepareInputFile, UnreadableBlockFileIsAFileErrorWithTheSameWindow) {
  RunFixture f;
  TempDir d;
  f.v.InputFileName = d.File("GONE.TVU");
  // The file was never written, so this fails on reading, with a different exception type from
  // damaged contents.
  EXPECT_THROW(PrepareInputFile(f.c), FileError);
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_NE(f.ui.Label12.caption.find("GONE.TVU"), std::string::npos);
  EXPECT_TRUE(f.ui.BtnChooseFile.visible);
}

TEST(OpenBlockFile, RepeatUploadChecksTheFileAgain) {
  RunFixture f;
  TempDir d;
  d.Write("A.TVU", SoundBlockFile(3));
  f.v.BlockFileName = d.File("A.TVU");
  f.v.BlockFile.Assign(f.v.BlockFileName);
  f.v.UploadBaud = 38400;
  OpenBlockFile(f.c);
  EXPECT_EQ(f.v.BlockTotal, 3);
  f.v.BlockFile.Close();
  // One extra byte makes 410 instead of 3 * 135 + 4 = 409, so the count from the first opening
  // cannot be relied on.
  d.Write("A.TVU", SoundBlockFile(3) + "x");  // changed on disk since
  // Put back by hand, so that the last state check shows that the refused file did not move the
  // run on.
  f.v.RunState = State::Idle;
  EXPECT_THROW(OpenBlockFile(f.c), InputError);
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_NE(f.ui.Label12.caption.find("not 135 x N + 4"), std::string::npos);
}

struct BinCase {
  const char* name;
  std::size_t size;
  std::size_t data_at;      // where a non-FF byte sits (SIZE_MAX: none)
  bool accepted;
  const char* words;        // in Label8 when accepted, in Label12 when refused
};
void PrintTo(const BinCase& c, std::ostream* os) { *os << c.name; }

class BinInput : public ::testing::TestWithParam<BinCase> {};

TEST_P(BinInput, SizeDecides) {
  RunFixture f;
  TempDir d;
  const BinCase& k = GetParam();
  std::string bin(k.size, '\xFF');
  // SIZE_MAX fails this test and leaves the contents all 0xFF; it also keeps the write inside the
  // string.
  if (k.data_at < k.size) bin[k.data_at] = 0x00;
  d.Write("FW.BIN", bin);
  f.v.InputFileName = d.File("FW.BIN");
  if (k.accepted) {
    PrepareInputFile(f.c);
    EXPECT_EQ(f.v.RunState, State::CreateBlockFile);
    EXPECT_EQ(f.v.BinFileName.str(), d.File("FW.BIN"));
    EXPECT_EQ(f.v.BlockFileName.str(), d.File("FW.TVU"));
    // 4 MiB / 128 = 32768 records whatever the file's own length, so a 1000-byte input counts as
    // many as a full one.
    EXPECT_EQ(f.v.RecordCount, 32768);
    EXPECT_TRUE(f.v.BinFile.IsOpen());
    EXPECT_EQ(f.ui.Label12.caption, "Preparing input file, please wait ...");
    // rfind with position 0 can match only at the start, so this is a prefix test; a note about
    // the size may follow the text.
    EXPECT_EQ(f.ui.Label8.caption.rfind("Converting .BIN file to .TVU format ...", 0), 0u);
    EXPECT_NE(f.ui.Label8.caption.find(k.words), std::string::npos) << f.ui.Label8.caption;
    // A whole 4 MiB image, the usual input, shows the text alone.
    if (k.size == (4u << 20)) {
      EXPECT_EQ(f.ui.Label8.caption, "Converting .BIN file to .TVU format ...");
    }
  } else {
    EXPECT_THROW(PrepareInputFile(f.c), InputError);
    EXPECT_EQ(f.v.RunState, State::Idle);
    EXPECT_FALSE(f.v.BinFile.IsOpen());
    EXPECT_TRUE(f.ui.BtnChooseFile.visible);
    EXPECT_NE(f.ui.Label12.caption.find(k.words), std::string::npos) << f.ui.Label12.caption;
  }
  EXPECT_EQ(d.Read("FW.BIN"), bin);  // the operator's file is never changed
}

// Bytes past 4 MiB are tolerated only while they are erased: 4194304 + 4096 = 4198400 bytes pass
// when the tail is all 0xFF, but a zero at offset 4194304 + 300 = 0x40012C refuses the file and is
// named in the message.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BinInput,
    ::testing::Values(BinCase{"Exactly4MiB", 4u << 20, 17, true, "Converting .BIN file to .TVU format ..."},
                      BinCase{"Short", 1000, 3, true, "(1000 bytes, erased flash after it)"},
                      BinCase{"LongErasedTail", (4u << 20) + 4096, 5, true, "(4198400 bytes, erased past 4 MiB)"},
                      BinCase{"LongWithData", (4u << 20) + 4096, (4u << 20) + 300, false,
                              "holds data at 0x40012C"},
                      BinCase{"Empty", 0, SIZE_MAX, false, "the file is empty"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tvu
