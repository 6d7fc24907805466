// A file operation that fails at a chosen point — in each conversion state (104, 112, 123, 124)
// of the main upload and of the factory upload, and in a block read during the transfer — ends
// the run once, with the error shown; what the run made is deleted, a file of the same name
// from before stays as it was, and the operator's input is never touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_file_system.h"
#include "engine/input_preparation.h"
#include "tests/image/hex_text.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

namespace fs = std::filesystem;
using testing::Data;
using testing::End;
using testing::Lines;
using testing::Linear;
using testing::RunFixture;
using testing::TempDir;

std::vector<std::string> Names(const TempDir& d) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(d.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

const std::string kHex = Lines({Linear(0x0001), Data(0x0000, {1, 2, 3}), Data(0x4000, {4}), End()});

struct FileRun {
  RunFixture f;
  TempDir d;
  TestFileSystem files;
  std::int16_t failed_in = -1;  // the state whose tick reported the error

  FileRun() {
    f.OpenPort(38400);
    f.v.UploadBaud = 38400;
    f.ui.MainBox.visible = true;
  }
  void Choose(const std::string& name, const std::string& content) {
    d.Write(name, content);
    f.v.InputFileName = d.File(name);
    PrepareInputFile(f.c);
  }
  // Ticks until the run is idle, noting the state in which the first error came.
  void TickUntilIdle(int limit = 20) {
    for (int i = 0; i < limit && f.v.RunState != State::Idle; ++i) {
      const std::int16_t state = StateNumber(f.v.RunState);
      f.Tick();
      if (!f.errors.empty() && failed_in < 0) failed_in = state;
    }
  }
  // The boot block's side of an upload up to the first request, then a request for each block.
  void Transfer() {
    f.v.StartTime = f.clock.TimeOfDay();
    f.v.TryCount = 0;
    f.v.RunState = State::SendU;
    f.Tick();  // 44: "U"
    f.Receive("READY\r");
    f.Ticks(2);  // 45, 54: GO
    f.Receive("ERASING...\r");
    f.Ticks(2);
    f.Receive("ERASE COMPLETE\r");
    f.Ticks(3);  // 57, 58, 66
    ASSERT_EQ(f.v.RunState, State::BlockDialogue);
    for (int i = 0; i < 40 && f.v.RunState != State::Idle; ++i) {
      f.Receive("SEND BLOCK\r");
      const std::int16_t state = StateNumber(f.v.RunState);
      f.Ticks(1);
      if (!f.errors.empty() && failed_in < 0) failed_in = state;
    }
  }
};

struct MainCase {
  const char* name;
  FileOp op;
  const char* file;     // the name part the failing call is on
  int n;                // which call of those
  std::int16_t state;   // where the run fails
};
void PrintTo(const MainCase& c, std::ostream* os) { *os << c.name; }

class MainConversionFailure : public ::testing::TestWithParam<MainCase> {};

TEST_P(MainConversionFailure, EndsTheRunOnceAndLeavesTheEarlierFilesAsTheyWere) {
  const MainCase& k = GetParam();
  FileRun r;
  r.d.Write("MAIN.BIN", "earlier image");
  r.d.Write("MAIN.TVU", "earlier blocks");
  FileSystemOverride use(r.files);
  r.files.FailOn(k.op, k.file, k.n);
  r.Choose("MAIN.H86", kHex);
  ASSERT_EQ(r.f.v.RunState, State::FillImage);
  r.TickUntilIdle();
  RunFixture& f = r.f;
  EXPECT_EQ(r.files.failures(), 1);
  EXPECT_EQ(r.failed_in, k.state);
  EXPECT_EQ(f.v.RunState, State::Idle);
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_EQ(f.ui.Label12.caption, f.errors[0]);
  EXPECT_NE(f.errors[0].find(k.file), std::string::npos) << f.errors[0];
  EXPECT_EQ(f.ui.Label12.font.color, kRed);
  EXPECT_TRUE(f.ui.BtnChooseFile.visible);
  EXPECT_FALSE(f.ui.RunBox.visible);
  EXPECT_FALSE(f.v.BinFile.IsOpen());
  EXPECT_FALSE(f.v.BlockFile.IsOpen());
  EXPECT_EQ(r.d.Read("MAIN.H86"), kHex);
  EXPECT_EQ(r.d.Read("MAIN.BIN"), "earlier image");
  EXPECT_EQ(r.d.Read("MAIN.TVU"), "earlier blocks");
  EXPECT_EQ(Names(r.d), (std::vector<std::string>{"MAIN.BIN", "MAIN.H86", "MAIN.TVU"}));
  f.Ticks(5);  // ended once
  EXPECT_EQ(f.errors.size(), 1u);
  EXPECT_EQ(f.TakeWritten(), "");  // nothing went to the unit
}

INSTANTIATE_TEST_SUITE_P(
    Points, MainConversionFailure,
    ::testing::Values(MainCase{"CreateImage", FileOp::Open, "MAIN.BIN", 1, 104},
                      MainCase{"ReadInput", FileOp::Read, "MAIN.H86", 1, 112},
                      MainCase{"WriteImage", FileOp::Write, "MAIN.BIN", 1, 112},
                      MainCase{"CreateBlockFile", FileOp::Open, "MAIN.TVU", 1, 123},
                      MainCase{"WriteBlockFile", FileOp::Write, "MAIN.TVU", 1, 124},
                      MainCase{"FlushBlockFile", FileOp::Flush, "MAIN.TVU", 1, 124},
                      MainCase{"FlushImage", FileOp::Flush, "MAIN.BIN", 1, 124},
                      MainCase{"CloseBlockFile", FileOp::Close, "MAIN.TVU", 1, 124},
                      MainCase{"CloseImage", FileOp::Close, "MAIN.BIN", 1, 124},
                      MainCase{"RenameImage", FileOp::Rename, "MAIN.BIN", 1, 124}),
    [](const auto& info) { return std::string(info.param.name); });

// A .bin input is only read: a failure while its blocks are built leaves it as it was.
TEST(BinConversionFailure, TheOperatorsImageIsNeverTouched) {
  for (const FileOp op : {FileOp::Read, FileOp::Write, FileOp::Rename}) {
    FileRun r;
    std::string bin(4096, '\x00');
    bin[5] = 0x42;
    r.d.Write("FW.TVU", "earlier blocks");
    FileSystemOverride use(r.files);
    r.files.FailOn(op, op == FileOp::Read ? "FW.BIN" : "FW.TVU");
    r.Choose("FW.BIN", bin);
    ASSERT_EQ(r.f.v.RunState, State::CreateBlockFile);
    r.TickUntilIdle();
    EXPECT_EQ(r.failed_in, 124) << FileOpName(op);
    EXPECT_EQ(r.f.errors.size(), 1u) << FileOpName(op);
    EXPECT_EQ(r.d.Read("FW.BIN"), bin);
    EXPECT_EQ(r.d.Read("FW.TVU"), "earlier blocks");
    EXPECT_EQ(Names(r.d), (std::vector<std::string>{"FW.BIN", "FW.TVU"}));
  }
}

// The transfer reads the block file that was renamed into place; a read that fails there ends
// the run once. The finished image and block file are complete and stay for the next try.
TEST(TransferFailure, ABlockReadThatFailsEndsTheMainUploadOnce) {
  FileRun r;
  FileSystemOverride use(r.files);
  r.Choose("MAIN.H86", kHex);
  r.TickUntilIdle();
  ASSERT_TRUE(r.f.errors.empty()) << r.f.errors[0];
  ASSERT_EQ(r.f.v.BlockFile.path(), r.d.File("MAIN.TVU"));
  const std::string blocks = r.d.Read("MAIN.TVU");
  r.files.FailOn(FileOp::Read, "MAIN.TVU", 2);  // the second block
  r.Transfer();
  RunFixture& f = r.f;
  EXPECT_EQ(r.files.failures(), 1);
  EXPECT_EQ(r.files.Calls(FileOp::Read, "MAIN.TVU"), 2);  // read under its own name
  EXPECT_EQ(r.failed_in, 67);
  EXPECT_EQ(f.v.RunState, State::Idle);
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_NE(f.errors[0].find(r.d.File("MAIN.TVU") + ": cannot read file"), std::string::npos) << f.errors[0];
  EXPECT_EQ(f.ui.Label12.caption, f.errors[0]);
  EXPECT_TRUE(f.ui.BtnBackToStart.visible);
  EXPECT_FALSE(f.v.BlockFile.IsOpen());
  EXPECT_EQ(r.d.Read("MAIN.H86"), kHex);
  EXPECT_EQ(r.d.Read("MAIN.TVU"), blocks);
  EXPECT_EQ(Names(r.d), (std::vector<std::string>{"MAIN.BIN", "MAIN.H86", "MAIN.TVU"}));
  f.TakeWritten();
  f.Receive("SEND BLOCK\r");
  f.Ticks(5);
  EXPECT_EQ(f.errors.size(), 1u);
  EXPECT_EQ(f.TakeWritten(), "");
}

// The factory upload's reserved files, from state 573 on.
struct FactoryRun : FileRun {
  FactoryRun() {
    f.v.MainUpload = false;
    f.v.DataDir = d.path();
    f.flash_code = {Data(0x0000, {9, 8, 7}), Data(0x0200, {6}), End()};
    f.v.RunState = State::FactoryNameFiles;
  }
};

struct FactoryCase {
  const char* name;
  FileOp op;
  const char* file;
  std::int16_t state;
};
void PrintTo(const FactoryCase& c, std::ostream* os) { *os << c.name; }

class FactoryConversionFailure : public ::testing::TestWithParam<FactoryCase> {};

TEST_P(FactoryConversionFailure, LeavesNoReservedFile) {
  const FactoryCase& k = GetParam();
  FactoryRun r;
  FileSystemOverride use(r.files);
  r.files.FailOn(k.op, k.file);
  r.TickUntilIdle();
  EXPECT_EQ(r.failed_in, k.state);
  EXPECT_EQ(r.f.v.RunState, State::Idle);
  ASSERT_EQ(r.f.errors.size(), 1u);
  EXPECT_EQ(r.f.ui.FUpHist.lines.back(), r.f.errors[0]);
  EXPECT_TRUE(Names(r.d).empty()) << Names(r.d)[0];
  r.f.Ticks(5);
  EXPECT_EQ(r.f.errors.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Points, FactoryConversionFailure,
    ::testing::Values(FactoryCase{"CreateImage", FileOp::Open, "Reserved.BIN", 573},
                      FactoryCase{"WriteImage", FileOp::Write, "Reserved.BIN", 575},
                      FactoryCase{"CreateBlockFile", FileOp::Open, "Reserved.TVU", 576},
                      FactoryCase{"WriteBlockFile", FileOp::Write, "Reserved.TVU", 576},
                      FactoryCase{"RenameBlockFile", FileOp::Rename, "Reserved.TVU", 576}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TransferFailure, ABlockReadThatFailsInAFactoryRunDeletesTheReservedFiles) {
  FactoryRun r;
  FileSystemOverride use(r.files);
  r.TickUntilIdle(4);  // 573 to 576
  ASSERT_EQ(r.f.v.RunState, State::SendU);
  ASSERT_EQ(Names(r.d), (std::vector<std::string>{"Reserved.BIN", "Reserved.TVU"}));
  r.files.FailOn(FileOp::Read, "Reserved.TVU", 1);
  r.Transfer();
  EXPECT_EQ(r.failed_in, 67);
  EXPECT_EQ(r.f.v.RunState, State::Idle);
  ASSERT_EQ(r.f.errors.size(), 1u);
  EXPECT_EQ(r.f.ui.FUpHist.lines.back(), r.f.errors[0]);
  EXPECT_TRUE(Names(r.d).empty());
}

}  // namespace
}  // namespace tvu
