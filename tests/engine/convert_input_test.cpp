// ConvertInput: the window's conversion as a value, with no window and no port.
#include "engine/convert_input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "image/block_file_check.h"
#include "tests/image/hex_text.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::Data;
using testing::End;
using testing::TempDir;

// The last line gets its CRLF too, so a case with no end record still ends in a complete line.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

TEST(ConvertInput, IntelHexGivesTheImageTheBlockFileAndItsFigures) {
  TempDir d;
  // The records lie in different 128-byte pieces of the image, the first and the third. The
  // untouched piece between them makes no block, hence two blocks.
  d.Write("fw.h86", Lines({Data(0x0000, {1, 2, 3}), Data(0x0100, {4}), End()}));
  const ConversionResult r = ConvertInput(d.File("fw.h86"), 38400);
  ASSERT_TRUE(r.ready()) << r.message;
  EXPECT_EQ(r.block_file, d.File("fw.TVU"));
  EXPECT_EQ(r.image_file, d.File("fw.BIN"));
  EXPECT_EQ(r.blocks, 2);
  EXPECT_EQ(std::filesystem::file_size(d.File("fw.BIN")), 4u * 1024 * 1024);
  // The figures are the block file's own.
  const BlockFileReport report = InspectBlockFile(r.block_file);
  EXPECT_TRUE(report.sound);
  EXPECT_EQ(report.blocks, r.blocks);
  EXPECT_EQ(report.trailer, r.checksum);
  EXPECT_FALSE(r.estimate.empty());

  // A binary image gives the same blocks; the block file given as it is is counted.
  std::filesystem::rename(d.File("fw.BIN"), d.File("same.bin"));
  // The renamed image gets a block file of its own, same.TVU, so fw.TVU stays as the first
  // conversion wrote it and the two can be compared.
  const ConversionResult bin = ConvertInput(d.File("same.bin"), 38400);
  ASSERT_TRUE(bin.ready()) << bin.message;
  EXPECT_EQ(bin.block_file, d.File("same.TVU"));
  EXPECT_EQ(d.Read("same.TVU"), d.Read("fw.TVU"));
  // The rate differs from the first conversion on purpose: block count and checksum must come from
  // the file, not from the speed.
  const ConversionResult tvu = ConvertInput(d.File("fw.TVU"), 57600, true);
  ASSERT_TRUE(tvu.ready()) << tvu.message;
  EXPECT_EQ(tvu.block_file, d.File("fw.TVU"));
  EXPECT_EQ(tvu.blocks, 2);
  EXPECT_EQ(tvu.checksum, r.checksum);
}

struct RefusedCase {
  const char* name;
  const char* file;
  std::string content;
  const char* says;  // part of the message
};

TEST(ConvertInput, AnUnfitInputIsRefusedAndLeavesNoOutput) {
  // The bad record announces three data bytes and holds one. The cut block file has 134
  // characters, one short of the 135 a block takes.
  const RefusedCase cases[] = {
      {"bad record", "bad.h86", Lines({Data(0, {1}), ":0300000001", End()}), "bad.h86"},
      {"no end record", "open.h86", Lines({Data(0, {1})}), "open.h86"},
      {"nothing to upload", "empty.h86", Lines({End()}), "empty.h86"},
      {"damaged block file", "cut.tvu", std::string(134, 'x'), "cut.tvu"},
      {"other extension", "notes.txt", "text", "Unexpected file extension (TXT)"},
  };
  for (const RefusedCase& c : cases) {
    // A new folder for each case keeps the file count below exact: one input, and nothing from the
    // case before.
    TempDir d;
    d.Write(c.file, c.content);
    const ConversionResult r = ConvertInput(d.File(c.file), 38400);
    EXPECT_EQ(r.end, RunEnd::Refused) << c.name;
    EXPECT_NE(r.message.find(c.says), std::string::npos) << c.name << ": " << r.message;
    EXPECT_EQ(r.blocks, 0) << c.name;
    // Only the input is left.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(d.path())) ++files;
    EXPECT_EQ(files, 1) << c.name;
  }
}

TEST(ConvertInput, AnOutputThatCannotBeWrittenIsAnError) {
  TempDir d;
  d.Write("fw.h86", Lines({Data(0, {1}), End()}));
  // A directory of that name makes the block file impossible to create without relying on access
  // rights. The image must be absent afterwards too, so a failed conversion leaves no half of its
  // output pair.
  std::filesystem::create_directory(d.File("fw.TVU"));  // a directory where the block file goes
  const ConversionResult r = ConvertInput(d.File("fw.h86"), 38400);
  EXPECT_EQ(r.end, RunEnd::Error);
  EXPECT_NE(r.message.find("fw.TVU"), std::string::npos) << r.message;
  EXPECT_FALSE(std::filesystem::exists(d.File("fw.BIN")));
}

}  // namespace
}  // namespace tvu
