// Runs the build's image checker on small image directories written here, good and bad.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/firmware/hex_lines.h"

namespace tvu::firmware {
namespace {

namespace fs = std::filesystem;
using test::MakeHexLine;
using Files = std::map<std::string, std::vector<std::string>>;

// As an Intel HEX record this reads: count 00, address 0000, type 01, checksum FF. It is a
// constant because the tests add, move and drop it as a whole line.
const std::string kEnd = ":00000001FF";

// The values step by 3 from the first and wrap modulo 256, so neighbouring bytes differ: Bytes(4,
// 9) gives 9, 12, 15, 18.
std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t first) {
  std::vector<std::uint8_t> b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(first + 3 * i);
  return b;
}

// Takes a count of bytes, not characters: Digits(32) is 64 hexadecimal digits, each pair reading
// AA.
std::string Digits(std::size_t bytes) { return std::string(2 * bytes, 'A'); }

// A small image set with everything the checker wants.
Files GoodImages() {
  // The damage functions below reach into these lines by index, so adding or reordering a line
  // here means adjusting the indexes and expected line numbers in the bad cases too.
  return {
      {"boot_block.h86",
       {MakeHexLine(0x04, 0, {0x00, 0x00}), MakeHexLine(0x00, 0, Bytes(12, 1)), MakeHexLine(0x04, 0, {0x00, 0x08}),
        MakeHexLine(0x00, 0, Bytes(16, 7)), MakeHexLine(0x00, 0x10, Bytes(4, 9)), kEnd}},
      {"flash_code_modem.h86",
       {MakeHexLine(0x02, 0, {0x00, 0x00}), MakeHexLine(0x00, 0x0400, Bytes(16, 2)), kEnd}},
      {"flash_code_converter.h86",
       {MakeHexLine(0x02, 0, {0x00, 0x00}), MakeHexLine(0x00, 0x8000, Bytes(14, 5)), kEnd}},
      {"loader1.hex", {Digits(32)}},
      {"loader2.hex", {Digits(56), Digits(56), Digits(60)}},
      {"cable.txt", {"  Serial Cable Detail for Modems:", "", "  Pin 2  -------  Pin 2"}},
  };
}

struct RunResult {
  // Stays -1 when the tool did not exit by itself, which no test takes for acceptance (0) or
  // refusal (1).
  int status = -1;
  std::string output;  // what the tool printed
  fs::path dir;
  fs::path generated;
};

class EmbedImagesTool : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterized suite and test names contain slashes, which would turn the directory name into
    // nested directories.
    for (char& c : name)
      if (c == '/') c = '_';
    // The process id keeps test processes running at the same time apart; the test name does so
    // within one process.
    root_ = fs::temp_directory_path() / ("tvu_embed_" + std::to_string(::getpid()) + "_" + name);
    // A run that was killed earlier may have left a directory of the same name, and leftover
    // images would hide a missing file.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  RunResult Run(const Files& files, const std::string& line_end = "\n", const std::string& stand_ins = "") {
    RunResult r;
    r.dir = root_ / "images";
    fs::create_directories(r.dir);
    for (const auto& [name, lines] : files) {
      std::ofstream out(r.dir / name, std::ios::binary);
      for (const auto& l : lines) out << l << line_end;
    }
    r.generated = root_ / "images.cpp";
    const fs::path log = root_ / "tool.log";
    const std::string with = stand_ins.empty() ? std::string() : " --stand-ins \"" + stand_ins + "\"";
    const std::string command = "\"" + std::string(TVU_EMBED_IMAGES_TOOL) + "\"" + with + " \"" + r.dir.string() +
                                "\" \"" + r.generated.string() + "\" > \"" + log.string() + "\" 2>&1";
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    r.output = text.str();
    return r;
  }

  // A file that cannot be opened yields an empty string, not a failure, so callers must check for
  // emptiness where that matters.
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path root_;
};

TEST_F(EmbedImagesTool, AcceptsGoodImagesAndCarriesEveryLineVerbatim) {
  Files files = GoodImages();
  // Lower-case digits are accepted and kept as they are; so is an extended linear address 0000 in flash code.
  files["flash_code_modem.h86"][1] = [] {
    // Bytes from 0xA0 upwards guarantee letters among the digits, so lower-casing really changes
    // the line.
    std::string l = MakeHexLine(0x00, 0x0400, Bytes(16, 0xA0));
    for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l;
  }();
  files["flash_code_converter.h86"].insert(files["flash_code_converter.h86"].begin() + 1,
                                           MakeHexLine(0x04, 0, {0x00, 0x00}));
  const auto r = Run(files, "\r\n");  // a file written with CR LF line ends
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string cpp = Slurp(r.generated);
  for (const auto& [name, lines] : files)
    for (const auto& l : lines)
      EXPECT_NE(cpp.find("{\"" + l + "\", " + std::to_string(l.size()) + "}"), std::string::npos)
          << name << ": " << l;
}

TEST_F(EmbedImagesTool, AcceptsFlashCodeThatEndsExactlyAtTheEndOfTheFirst64KiB) {
  Files files = GoodImages();
  // Segment 0FFF gives base 0xFFF0, and offset 0x0008 plus 8 bytes ends at 0xFFFF. The second
  // record reaches the same last address with segment 0000: 0xFFF0 plus 16 bytes. The two overlap
  // from 0xFFF8, and acceptance is expected all the same.
  files["flash_code_modem.h86"] = {MakeHexLine(0x02, 0, {0x0F, 0xFF}), MakeHexLine(0x00, 0x0008, Bytes(8, 1)),
                                   MakeHexLine(0x02, 0, {0x00, 0x00}), MakeHexLine(0x00, 0xFFF0, Bytes(16, 1)),
                                   kEnd};
  const auto r = Run(files);
  EXPECT_EQ(r.status, 0) << r.output;
}

// One way to spoil the good set. The name becomes part of the test name, so it must be unique and
// alphanumeric.
struct BadCase {
  const char* name;
  const char* file;
  // Edits the lines of the file in place; null means the file is left out altogether.
  std::function<void(std::vector<std::string>&)> damage;
  int line;  // 0: the error names the file only
  // Must follow "error: " directly, but may be just the start of the message.
  const char* what;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class EmbedImagesToolRefuses : public EmbedImagesTool, public ::testing::WithParamInterface<BadCase> {};

TEST_P(EmbedImagesToolRefuses, TheImagesWithAnErrorNamingFileAndLine) {
  const auto& c = GetParam();
  Files files = GoodImages();
  if (c.damage) {
    c.damage(files[c.file]);
  } else {
    files.erase(c.file);
  }
  const auto r = Run(files);
  EXPECT_EQ(r.status, 1) << r.output;
  // Built from the same directory path the tool was given, for example
  // ".../images/boot_block.h86:2: error: ".
  const std::string where = (r.dir / c.file).string() + (c.line ? ":" + std::to_string(c.line) : std::string()) +
                            ": error: ";
  EXPECT_NE(r.output.find(where + c.what), std::string::npos)
      << "expected \"" << where << c.what << "\" in:\n"
      << r.output;
  EXPECT_FALSE(fs::exists(r.generated)) << "no source is written for refused images";
}

using Lines = std::vector<std::string>;

// Some values are worked out to hit a limit. In BootLineWhoseAnswerIsZero, count 01, address 00
// 10, type 00 and data EF add up to 0x100, whose low byte is 00. In FlashDataPast64KiB, 9 bytes
// from 0xFFF8 end at 0x10000, one past the last allowed address.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmbedImagesToolRefuses,
    ::testing::Values(
        BadCase{"BadChecksum", "boot_block.h86", [](Lines& l) { l[1].back() = l[1].back() == '0' ? '1' : '0'; }, 2,
                "record checksum is"},
        BadCase{"SegmentRecordInBootBlock", "boot_block.h86", [](Lines& l) { l[2] = MakeHexLine(0x02, 0, {0x80, 0x00}); },
                3, "record type 02"},
        BadCase{"StartAddressRecordInBootBlock", "boot_block.h86",
                [](Lines& l) { l[2] = MakeHexLine(0x03, 0, {0, 0, 0, 0}); }, 3, "record type 03"},
        BadCase{"MissingEndRecord", "flash_code_modem.h86", [](Lines& l) { l.pop_back(); }, 2,
                "the last line is not the end-of-file record"},
        BadCase{"EndRecordNotLast", "boot_block.h86", [](Lines& l) { l.insert(l.begin() + 3, kEnd); }, 4,
                "end-of-file record is not the last line"},
        BadCase{"UpperAddressByteNotZero", "boot_block.h86",
                [](Lines& l) { l[2] = MakeHexLine(0x04, 0, {0x01, 0x08}); }, 3, "upper address byte is 01"},
        BadCase{"BootLineWhoseAnswerIsZero", "boot_block.h86",
                [](Lines& l) { l[4] = MakeHexLine(0x00, 0x0010, {0xEF}); }, 5, "the loader's answer to this line would be 00"},
        BadCase{"FlashDataPast64KiB", "flash_code_modem.h86",
                [](Lines& l) { l[1] = MakeHexLine(0x00, 0xFFF8, Bytes(9, 1)); }, 2,
                "data at 0x0FFF8 to 0x10000 lie beyond the 64 KiB"},
        BadCase{"FlashDataPast64KiBThroughItsSegment", "flash_code_converter.h86",
                [](Lines& l) {
                  l.insert(l.begin() + 1, MakeHexLine(0x02, 0, {0x0F, 0xFF}));
                  l[2] = MakeHexLine(0x00, 0x0010, Bytes(1, 1));
                },
                3, "data at 0x10000 to 0x10000 lie beyond the 64 KiB"},
        BadCase{"FlashLinearAddressNotZero", "flash_code_modem.h86",
                [](Lines& l) { l.insert(l.begin() + 1, MakeHexLine(0x04, 0, {0x00, 0x01})); }, 2,
                "extended linear address 0001"},
        BadCase{"FlashStartAddressRecord", "flash_code_modem.h86",
                [](Lines& l) { l.insert(l.begin() + 1, MakeHexLine(0x05, 0, {0, 0, 0, 0})); }, 2, "record type 05"},
        BadCase{"LineWithoutColon", "flash_code_converter.h86", [](Lines& l) { l[1].erase(0, 1); }, 2,
                "a record line starts with ':'"},
        BadCase{"ByteCountDisagreesWithLine", "flash_code_modem.h86", [](Lines& l) { l[1].replace(1, 2, "0F"); }, 2,
                "byte count 0F does not match the 16 data bytes"},
        BadCase{"NotAHexDigit", "boot_block.h86", [](Lines& l) { l[3][5] = 'G'; }, 4,
                "character 6 ('G') is not a hexadecimal digit"},
        BadCase{"EmptyLine", "flash_code_modem.h86", [](Lines& l) { l.insert(l.begin() + 1, ""); }, 2, "empty line"},
        BadCase{"Loader1TooShort", "loader1.hex", [](Lines& l) { l[0] = Digits(31); }, 1,
                "line of 31 bytes, expected 32"},
        BadCase{"Loader1NotHex", "loader1.hex", [](Lines& l) { l[0][10] = 'x'; }, 1,
                "character 11 ('x') is not a hexadecimal digit"},
        BadCase{"Loader2TwoLines", "loader2.hex", [](Lines& l) { l.pop_back(); }, 2, "found 2 lines"},
        BadCase{"Loader2LastPieceShort", "loader2.hex", [](Lines& l) { l[2] = Digits(56); }, 3,
                "line of 56 bytes, expected 60"},
        BadCase{"CableMissing", "cable.txt", nullptr, 0, "missing"},
        BadCase{"CableLineTooLong", "cable.txt", [](Lines& l) { l[2] = std::string(256, '-'); }, 3,
                "line of 256 characters"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EmbedImagesTool, RemovesASourceWrittenEarlierWhenTheImagesAreRefused) {
  // This first run must succeed, or there would be no earlier source and the last check would
  // prove nothing. Run does not delete it, so its absence afterwards is the tool's doing.
  ASSERT_EQ(Run(GoodImages()).status, 0);
  Files files = GoodImages();
  files["boot_block.h86"].pop_back();
  const auto r = Run(files);
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(fs::exists(r.generated));
}

// The program is told when it carries a stand-in, also from a copy of them written with other line
// ends or in lower case; the cable description alone, which the maker's set may borrow, is none.
TEST_F(EmbedImagesTool, KnowsAStandInWhereverItComesFrom) {
  auto standin = [](const char* name) {
    std::ifstream in(fs::path(TVU_STANDIN_DIR) / name);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  };
  auto lower = [](std::vector<std::string> lines) {
    for (auto& l : lines)
      for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lines;
  };
  struct Case {
    const char* what;
    Files files;
    bool stand_ins;
  };
  Files own = GoodImages();
  Files own_with_cable = own;
  own_with_cable["cable.txt"] = standin("cable.txt");
  Files loader = own;
  loader["loader2.hex"] = lower(standin("loader2.hex"));
  Files all;
  for (const char* name : {"boot_block.h86", "flash_code_modem.h86", "flash_code_converter.h86", "loader1.hex",
                           "loader2.hex", "cable.txt"}) {
    all[name] = standin(name);
  }
  for (const Case& c : {Case{"own images", own, false}, Case{"own images, the stand-in cable", own_with_cable, false},
                        Case{"a stand-in loader in lower case", loader, true}, Case{"a copy of all", all, true}}) {
    const auto r = Run(c.files, "\r\n", TVU_STANDIN_DIR);
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.output;
    const std::string want = std::string("const bool kStandInImages = ") + (c.stand_ins ? "true" : "false") + ";";
    EXPECT_NE(Slurp(r.generated).find(want), std::string::npos) << c.what;
  }
}

// The committed stand-in images are what their generator writes.
TEST_F(EmbedImagesTool, StandInImagesAreExactlyWhatTheirGeneratorWrites) {
  const fs::path out = root_ / "standin";
  const std::string command = "\"" + std::string(TVU_MAKE_STANDIN_TOOL) + "\" \"" + out.string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name : {"boot_block.h86", "flash_code_modem.h86", "flash_code_converter.h86", "loader1.hex",
                           "loader2.hex", "cable.txt"}) {
    const std::string committed = Slurp(fs::path(TVU_STANDIN_DIR) / name);
    // Without this check, a file missing on both sides would compare equal as two empty strings.
    EXPECT_FALSE(committed.empty()) << name;
    EXPECT_EQ(Slurp(out / name), committed) << name;
  }
}

}  // namespace
}  // namespace tvu::firmware
