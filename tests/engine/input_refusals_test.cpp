// Inputs that must not reach the unit: a file with nothing to write, a HEX file cut short, a
// line far too long (wherever it falls), and outputs that would overwrite the input. Each is
// refused before anything is sent, with the reason on Label12 naming the file, and the files of
// an earlier conversion stay as they were. Paths are taken whole, however long.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "base/file_error.h"
#include "base/line_reader.h"
#include "engine/input_preparation.h"
#include "image/hex_image.h"
#include "tests/image/hex_text.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

namespace fs = std::filesystem;
using testing::Data;
using testing::End;
using testing::Lines;
using testing::RunFixture;
using testing::TempDir;

struct Chosen {
  RunFixture f;
  TempDir d;
  Chosen() {
    f.OpenPort(38400);
    f.v.UploadBaud = 38400;
    f.ui.MainBox.visible = true;
    f.c.Offer([](Offers& o) { o.start_upload = false; });  // as the window shows it before a file is ready
  }
  // Chooses the file and runs the conversion to its end; returns the error the run ended with
  // ("" when the file is ready for upload).
  std::string Choose(const std::string& path, const std::string& content) {
    {
      std::FILE* out = std::fopen(path.c_str(), "wb");
      std::fwrite(content.data(), 1, content.size(), out);
      std::fclose(out);
    }
    f.v.InputFileName = path;
    try {
      PrepareInputFile(f.c);
    } catch (const std::exception& e) {
      return e.what();
    }
    for (int i = 0; i < 10 && f.v.RunState != State::Idle; ++i) f.Tick();
    return f.errors.empty() ? std::string() : f.errors[0];
  }
};

struct NothingCase {
  const char* name;
  const char* file;
  std::string content;
  const char* words;
};
void PrintTo(const NothingCase& c, std::ostream* os) { *os << c.name; }

class NothingToWrite : public ::testing::TestWithParam<NothingCase> {};

TEST_P(NothingToWrite, IsRefusedBeforeAnythingIsSent) {
  const NothingCase& k = GetParam();
  Chosen s;
  s.d.Write("FW.TVU", "earlier blocks");
  const std::string path = s.d.File(k.file);
  const std::string error = s.Choose(path, k.content);
  EXPECT_EQ(error.rfind(path + ": " + k.words, 0), 0u) << error;
  EXPECT_EQ(s.f.ui.Label12.caption, error);
  EXPECT_EQ(s.f.ui.Label12.font.color, kRed);
  EXPECT_EQ(s.f.v.RunState, State::Idle);
  EXPECT_TRUE(s.f.ui.BtnChooseFile.visible);
  EXPECT_FALSE(s.f.ui.BtnStartRun.visible);
  EXPECT_FALSE(s.f.v.BlockFile.IsOpen());
  if (std::string(k.file) != "FW.TVU") {
    EXPECT_EQ(s.d.Read("FW.TVU"), "earlier blocks");
  }
  EXPECT_FALSE(fs::exists(s.d.File("FW.BIN")) && std::string(k.file) != "FW.BIN");
  EXPECT_EQ(std::distance(fs::directory_iterator(s.d.path()), {}), std::string(k.file) == "FW.TVU" ? 1 : 2);
  EXPECT_EQ(s.f.TakeWritten(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, NothingToWrite,
    ::testing::Values(
        NothingCase{"EmptyHex", "FW.H86", "", "no end record: the file may be incomplete"},
        NothingCase{"OnlyAnEndRecord", "FW.H86", Lines({End()}), "nothing to upload"},
        NothingCase{"OnlyErasedBytes", "FW.MCS", Lines({Data(0x100, std::vector<std::uint8_t>(16, 0xFF)), End()}),
                    "nothing to upload"},
        NothingCase{"AllErasedBin", "FW.BIN", std::string(4u << 20, '\xFF'), "nothing to upload"},
        NothingCase{"TrailerOnlyTvu", "FW.TVU", "0000", "nothing to upload"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CutHexFile, IsRefusedNamingTheFile) {
  Chosen s;
  s.d.Write("FW.TVU", "earlier blocks");
  const std::string path = s.d.File("FW.H86");
  // Cut at a line end, after most of the records.
  std::string hex;
  for (unsigned a = 0; a < 0x800; a += 16) hex += Data(a, std::vector<std::uint8_t>(16, 0x11)) + "\r\n";
  EXPECT_EQ(s.Choose(path, hex), path + ": no end record: the file may be incomplete");
  EXPECT_EQ(s.d.Read("FW.TVU"), "earlier blocks");
  EXPECT_FALSE(fs::exists(s.d.File("FW.BIN")));
  EXPECT_EQ(s.f.TakeWritten(), "");
}

// A line far longer than any record: the same refusal whether it lies inside one read of the
// file or runs over the edge of the read buffer.
TEST(LongHexLine, GetsTheSameVerdictWhereverItFalls) {
  const std::string line = Data(0, {1, 2}) + std::string(kMaxHexLine, ' ') + "x";
  for (const std::size_t before : {std::size_t{0}, LineReader::kDefaultBuffer - 3000, LineReader::kDefaultBuffer - 1}) {
    Chosen s;
    // Sound records up to `before` characters; blanks after a record's checksum are allowed and
    // pad the last one to the exact length.
    std::string hex;
    const std::string record = Data(0x40, {0x22});
    while (hex.size() + 2 * (record.size() + 2) <= before) hex += record + "\r\n";
    if (hex.size() < before) hex += record + std::string(before - hex.size() - record.size() - 2, ' ') + "\r\n";
    ASSERT_EQ(hex.size(), before);
    const std::string path = s.d.File("FW.H86");
    const std::string error = s.Choose(path, hex + line + "\r\n" + End() + "\r\n");
    EXPECT_NE(error.find("is longer than 4096 characters"), std::string::npos) << before << ": " << error;
    EXPECT_EQ(error.rfind(path + ", line ", 0), 0u) << error;
  }
}

TEST(LongPath, IsTakenWholeAndConvertsTheFileItNames) {
  Chosen s;
  std::string dir = s.d.path();
  while (dir.size() < 280) {
    dir += std::string(60, 'd') + "/";
    fs::create_directory(dir);
  }
  const std::string path = dir + "firmware.h86";
  ASSERT_GT(path.size(), 255u);
  // The file whose name is the path's first 255 characters must not be the one converted.
  EXPECT_EQ(s.Choose(path, Lines({Data(0, {0x5A}), End()})), "");
  EXPECT_EQ(s.f.v.InputFileName.str(), path);
  EXPECT_EQ(s.f.v.BlockFileName.str(), dir + "firmware.TVU");
  EXPECT_EQ(s.f.v.BlockTotal, 1);
  EXPECT_TRUE(fs::exists(dir + "firmware.BIN"));
  EXPECT_TRUE(fs::exists(dir + "firmware.TVU"));
}

TEST(OutputOnTheInput, IsRefusedAndTheInputStays) {
  Chosen s;
  const std::string hex = Lines({Data(0, {1}), End()});
  s.d.Write("fw.h86", hex);
  ASSERT_EQ(link(s.d.File("fw.h86").c_str(), s.d.File("fw.BIN").c_str()), 0);  // one file, two names
  const std::string error = s.Choose(s.d.File("fw.h86"), hex);
  EXPECT_NE(error.find(s.d.File("fw.BIN") + ": the output would overwrite the input file"), std::string::npos)
      << error;
  EXPECT_EQ(s.d.Read("fw.h86"), hex);
  EXPECT_EQ(s.f.TakeWritten(), "");
}

TEST(OutputThatIsALink, IsReplacedAndWhatItPointsToStays) {
  Chosen s;
  const std::string hex = Lines({Data(0, {1}), End()});
  s.d.Write("elsewhere.bin", "somebody's file");
  fs::create_symlink(s.d.File("elsewhere.bin"), s.d.File("fw.BIN"));
  fs::create_symlink("fw.h86", s.d.File("fw.TVU"));  // pointing at the input
  EXPECT_EQ(s.Choose(s.d.File("fw.h86"), hex), "");
  EXPECT_EQ(s.d.Read("elsewhere.bin"), "somebody's file");
  EXPECT_EQ(s.d.Read("fw.h86"), hex);
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(s.d.File("fw.BIN"))));
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(s.d.File("fw.TVU"))));
  EXPECT_EQ(s.d.Read("fw.BIN").size(), 4u << 20);
  EXPECT_EQ(s.f.v.BlockTotal, 1);
}

}  // namespace
}  // namespace tvu
