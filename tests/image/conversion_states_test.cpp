// The conversion states through the engine's ticks: Intel HEX and .bin input to a ready block
// file with the texts, colours and sizes of each step; a failing step ends the run once, with
// its error on Label12, BtnChooseFile shown and no file of its own left; 32,768 blocks; the factory
// flow's 512-record image.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/file_error.h"
#include "image/block_file.h"
#include "image/block_file_check.h"
#include "image/hex_image.h"
#include "engine/conversion_steps.h"
#include "engine/input_preparation.h"
#include "tests/image/hex_text.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::Data;
using testing::End;
using testing::Lines;
using testing::Linear;
using testing::RunFixture;
using testing::TempDir;

bool Exists(const std::string& p) { return std::filesystem::exists(p); }

struct Chosen {
  RunFixture f;
  TempDir d;
  explicit Chosen(std::uint16_t baud = 38400) {
    f.serial.SetBaudrate(baud);
    f.v.UploadBaud = baud;
    f.ui.MainBox.visible = true;
  }
  void Choose(const std::string& name, const std::string& content) {
    d.Write(name, content);
    f.v.InputFileName = d.File(name);
    f.c.Offer([](Offers& o) { o.choose_file = false; });  // as BtnChooseFileClick leaves it once a conversion starts
    PrepareInputFile(f.c);
  }
};

TEST(ConversionStates, IntelHexToAReadyBlockFile) {
  Chosen s;
  s.Choose("MAIN.H86", Lines({Linear(0x0002), Data(0x0100, {0x01, 0x02}), Data(0x8000, {0x03}), End()}));
  ASSERT_EQ(s.f.v.RunState, State::FillImage);
  RunFixture& f = s.f;

  f.Tick();
  EXPECT_EQ(f.v.RunState, State::ConvertHex);
  EXPECT_EQ(f.ui.Label8.caption, "Processing .H86 input file to .BIN binary file ...");
  EXPECT_TRUE(f.v.BinFile.IsOpen());
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::CreateBlockFile);
  EXPECT_EQ(f.ui.Label8.caption, "Processing .BIN file to .TVU format ...");
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::BuildBlockFile);
  EXPECT_TRUE(f.v.BlockFile.IsOpen());
  EXPECT_FALSE(f.ui.RunBox.visible);
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::ReadyToUpload);
  EXPECT_FALSE(f.v.BinFile.IsOpen());
  EXPECT_EQ(f.v.BlockTotal, 2);
  EXPECT_EQ(f.ui.Label12.caption, "Data file conversion complete, chksum=" + f.v.LastReply.str());
  EXPECT_EQ(f.ui.Label12.font.color, kBlack);
  EXPECT_TRUE(f.ui.RunBox.visible);
  f.ui.Label2.caption = "old";
  f.Tick();
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_EQ(f.ui.Label2.caption, "");
  EXPECT_EQ(f.ui.Label15.caption, "THE UNIT MUST BE OFF");
  EXPECT_EQ(f.ui.Label15.font.size_pt, 12);
  EXPECT_EQ(f.ui.Label15.font.color, kRed);
  EXPECT_EQ(f.ui.Label4.caption, "Click on <Start Upload> button");
  EXPECT_EQ(f.ui.Label4.font.size_pt, 12);
  EXPECT_EQ(f.ui.Label4.font.color, kBlue);
  EXPECT_TRUE(f.ui.BtnStartRun.visible);
  EXPECT_EQ(f.ui.Label8.caption, "Upload will be 2 blocks, less than 1 minute");
  EXPECT_EQ(f.ui.Label8.font.color, kBlue);
  EXPECT_TRUE(f.errors.empty());

  f.v.BlockFile.Close();
  const std::string bin = s.d.Read("MAIN.BIN");
  ASSERT_EQ(bin.size(), 4u << 20);
  EXPECT_EQ(bin[0x20100], 0x01);
  EXPECT_EQ(bin[0x28000], 0x03);
  const std::string tvu = s.d.Read("MAIN.TVU");
  ASSERT_EQ(tvu.size(), 2 * 135u + 4);
  EXPECT_EQ(tvu.substr(0, 6), "020100");
  EXPECT_EQ(tvu.substr(135, 6), "028000");
  const unsigned sum = ((4u << 20) - 3) * 0xFF + 1 + 2 + 3;
  char want[5];
  std::snprintf(want, sizeof want, "%04X", sum & 0xFFFF);
  EXPECT_EQ(tvu.substr(270), want);
  EXPECT_EQ(f.v.LastReply.str(), want);
}

TEST(ConversionStates, BinInputSkipsTheHexSteps) {
  Chosen s(57600);
  std::string bin(4u << 20, '\xFF');
  bin[0x3FFF80] = 0x42;
  s.Choose("FW.BIN", bin);
  RunFixture& f = s.f;
  ASSERT_EQ(f.v.RunState, State::CreateBlockFile);
  f.Ticks(3);  // 123, 124, 42
  EXPECT_EQ(f.v.RunState, State::Idle);
  EXPECT_EQ(f.v.BlockTotal, 1);
  EXPECT_EQ(f.ui.Label8.caption, "Upload will be 1 blocks, less than 1 minute");
  f.v.BlockFile.Close();
  EXPECT_EQ(s.d.Read("FW.TVU").substr(0, 6), "3FFF80");
  EXPECT_EQ(s.d.Read("FW.BIN"), bin);
}

TEST(ConversionStates, DamagedHexEndsTheRunAndLeavesNoConvertedFiles) {
  Chosen s;
  // Left from an earlier conversion of this name: this run has not created it yet when it
  // fails, so it stays as it was.
  s.d.Write("MAIN.TVU", "0000");
  const std::string hex = Lines({Data(0, {1}), Data(0x10, {2}), ":0100200003DB", End()});
  s.Choose("MAIN.H86", hex);
  RunFixture& f = s.f;
  f.Tick();  // 104
  f.Tick();  // 112 fails
  EXPECT_EQ(f.v.RunState, State::Idle);
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_EQ(f.ui.Label12.caption, f.errors[0]);
  EXPECT_NE(f.errors[0].find(s.d.File("MAIN.H86") + ", line 3: record checksum is DB, expected DC"),
            std::string::npos)
      << f.errors[0];
  EXPECT_EQ(f.ui.Label12.font.color, kRed);
  EXPECT_TRUE(f.ui.BtnChooseFile.visible);
  EXPECT_FALSE(f.ui.RunBox.visible);
  EXPECT_FALSE(f.v.BinFile.IsOpen());
  EXPECT_EQ(s.d.Read("MAIN.TVU"), "0000");
  EXPECT_FALSE(Exists(s.d.File("MAIN.BIN")));  // the image this run created goes
  EXPECT_EQ(s.d.Read("MAIN.H86"), hex);
  f.Ticks(5);  // ended once: nothing more happens
  EXPECT_EQ(f.errors.size(), 1u);
  EXPECT_EQ(f.v.RunState, State::Idle);
}

// An earlier run that timed out left its block file open; a new choice whose conversion fails
// must not take that file for one of its own.
TEST(ConversionStates, BlockFileOfAnEarlierRunStaysWhenTheNextConversionFails) {
  Chosen s;
  s.d.Write("B.TVU", "0000");
  s.f.v.BlockFile.Assign(s.d.File("B.TVU"));
  s.f.v.BlockFile.Reset();
  s.Choose("B.H86", Lines({":0100000001FE", ":01001000FFEF", ":zz", End()}));
  s.f.Ticks(2);  // 104, 112 fails
  EXPECT_EQ(s.f.v.RunState, State::Idle);
  ASSERT_EQ(s.f.errors.size(), 1u);
  EXPECT_EQ(s.d.Read("B.TVU"), "0000");
  EXPECT_FALSE(s.f.v.BlockFile.IsOpen());
}

TEST(ConversionStates, BlockFileThatCannotBeCreatedKeepsTheOperatorsBin) {
  Chosen s;
  std::filesystem::create_directory(s.d.File("FW.TVU"));  // a directory where the block file should go
  std::string bin(4096, '\x00');
  s.Choose("FW.BIN", bin);
  RunFixture& f = s.f;
  ASSERT_EQ(f.v.RunState, State::CreateBlockFile);
  f.Ticks(2);  // the block file is built beside its name and cannot be put in place
  EXPECT_EQ(f.v.RunState, State::Idle);
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_NE(f.ui.Label12.caption.find("FW.TVU"), std::string::npos) << f.ui.Label12.caption;
  EXPECT_TRUE(std::filesystem::is_directory(s.d.File("FW.TVU")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(s.d.path()), {}), 2);  // no temporary file left
  EXPECT_TRUE(f.ui.BtnChooseFile.visible);
  EXPECT_FALSE(f.v.BinFile.IsOpen());
  EXPECT_EQ(s.d.Read("FW.BIN"), bin);
}

TEST(ConversionStates, DataBeyondTheImageEndsTheRun) {
  Chosen s;
  s.Choose("BIG.MCS", Lines({Linear(0x0040), Data(0, {1}), End()}));
  s.f.Ticks(2);
  EXPECT_EQ(s.f.v.RunState, State::Idle);
  EXPECT_NE(s.f.ui.Label12.caption.find("line 2: data at address 0x400000"), std::string::npos)
      << s.f.ui.Label12.caption;
  EXPECT_FALSE(Exists(s.d.File("BIG.TVU")));
  EXPECT_FALSE(Exists(s.d.File("BIG.BIN")));
}

TEST(ConversionStates, AFullImageGives32768BlocksAndTheirEstimate) {
  Chosen s;
  std::string hex;
  hex.reserve(12u << 20);
  std::vector<std::uint8_t> bytes(32);
  for (std::uint32_t a = 0; a < (4u << 20); a += 32) {
    if (a % 0x10000 == 0) hex += Linear(a >> 16) + "\r\n";
    for (std::size_t i = 0; i < 32; ++i) bytes[i] = static_cast<std::uint8_t>((a >> 5) + i);
    hex += Data(a & 0xFFFF, bytes) + "\r\n";
  }
  hex += End() + "\r\n";
  s.Choose("FULL.H86", hex);
  s.f.Ticks(5);
  EXPECT_TRUE(s.f.errors.empty()) << s.f.errors[0];
  EXPECT_EQ(s.f.v.BlockTotal, 32768);
  EXPECT_EQ(s.f.ui.Label8.caption, "Upload will be 32768 blocks, about 37 minutes");
  // With fast transfer the estimate is the transfer's own time at the port's rate: the line's
  // time and the unit's turnaround for each block, the erase, the restart and the query.
  s.f.c.fast_transfer = true;
  s.f.v.RunState = State::ReadyToUpload;
  s.f.Tick();
  EXPECT_EQ(s.f.ui.Label8.caption, "Upload will be 32768 blocks, about 22 minutes");
  s.f.v.BlockFile.Close();
  const BlockFileReport r = InspectBlockFile(s.d.File("FULL.TVU"));
  EXPECT_TRUE(r.sound) << r.reason;
  EXPECT_EQ(r.blocks, 32768);
  EXPECT_EQ(r.trailer, s.f.v.LastReply.str());
}

TEST(ConversionStates, FactoryFlowBuilds512BlocksFromTheMemo) {
  RunFixture f;
  TempDir d;
  f.v.MainUpload = false;
  for (unsigned a = 0; a < 0x10000; a += 16) {
    std::vector<std::uint8_t> b(16, static_cast<std::uint8_t>((a >> 8) & 0x7F));  // no record erased
    f.flash_code.push_back(Data(a, b));
  }
  f.flash_code.push_back(End());
  f.capture.ToggleCapture(d.path());
  f.v.BinFileName = d.File("Reserved.BIN");
  f.v.BlockFileName = d.File("Reserved.TVU");
  CreateEmptyImage(f.v);
  ConvertHexToImage(f.v, f.FlashCodeSource());
  f.v.BlockFile.Assign(f.v.BlockFileName);
  f.v.BlockFile.Rewrite();
  BuildBlockFile(f.v);
  f.v.BlockFile.Close();
  f.capture.CloseCapture();
  EXPECT_EQ(f.v.RecordCount, 512);
  EXPECT_EQ(f.v.BlockTotal, 512);
  EXPECT_EQ(d.Read("Reserved.TVU").size(), 512u * 135 + 4);
  const std::string log = d.Read("Capture.txt");
  EXPECT_NE(log.find("[fsh]" + Data(0xFFF0, std::vector<std::uint8_t>(16, 0x7F))), std::string::npos);
  EXPECT_NE(log.find("[fsh]:00000001FF"), std::string::npos);
}

}  // namespace
}  // namespace tvu
