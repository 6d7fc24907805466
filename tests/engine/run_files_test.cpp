// The one clean-up path for a run's files: it closes them, removes an output still being written,
// deletes what a failed conversion made and the factory run's reserved files, keeps a main
// upload's finished files, and never deletes the operator's input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/run_files.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::size_t FilesIn(const TempDir& d) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(d.path()), fs::directory_iterator()));
}

// The state a run leaves: X.BIN put in place by this run, X.TVU still being written.
void Made(RunVars& v, const TempDir& d, const std::string& base) {
  v.FileBaseName = d.File(base);
  v.BinFileName = d.File(base + ".BIN");
  v.BlockFileName = d.File(base + ".TVU");
  v.BinFile.Assign(v.BinFileName);
  v.BinFile.RewriteOutput(v.InputFileName);
  v.BinFile.Write("image", 5);
  v.BinFile.Commit();
  v.BlockFile.Assign(v.BlockFileName);
  v.BlockFile.RewriteOutput(v.InputFileName);
  v.BlockFile.Write("half", 4);
}

TEST(CloseRunFiles, AMainUploadKeepsItsFinishedFilesAndDropsTheHalfWrittenOne) {
  TempDir d;
  RunVars v;
  v.MainUpload = true;
  d.Write("X.H86", "hex");
  v.InputFileName = d.File("X.H86");
  Made(v, d, "X");
  EXPECT_TRUE(CloseRunFiles(v, RunFilesEnd::RunEnded).empty());
  EXPECT_FALSE(v.BinFile.IsOpen());
  EXPECT_FALSE(v.BlockFile.IsOpen());
  EXPECT_EQ(d.Read("X.BIN"), "image");
  EXPECT_FALSE(fs::exists(d.File("X.TVU")));
  EXPECT_EQ(FilesIn(d), 2u);  // the input and the image: no temporary file
}

TEST(CloseRunFiles, AFailedConversionDeletesWhatItMadeButNeverTheInput) {
  TempDir d;
  RunVars v;
  v.MainUpload = true;
  d.Write("X.BIN", "operator's image");
  v.InputFileName = d.File("X.BIN");
  v.BinFileName = v.InputFileName;
  v.BinFile.Assign(v.BinFileName);
  v.BinFile.Rewrite();  // even a file the run created under the input's name stays
  v.BinFile.Close();
  d.Write("X.BIN", "operator's image");
  v.BlockFileName = d.File("X.TVU");
  v.BlockFile.Assign(v.BlockFileName);
  v.BlockFile.RewriteOutput(v.InputFileName);
  v.BlockFile.Commit();
  CloseRunFiles(v, RunFilesEnd::ConversionFailed);
  EXPECT_EQ(d.Read("X.BIN"), "operator's image");
  EXPECT_FALSE(fs::exists(d.File("X.TVU")));
}

TEST(CloseRunFiles, AFactoryRunDeletesItsReservedFiles) {
  TempDir d;
  RunVars v;
  v.MainUpload = false;
  v.FileBaseName = "Reserved";
  v.BinFileName = d.File("Reserved.BIN");
  v.BlockFileName = d.File("Reserved.TVU");
  for (ByteFile* f : {&v.BinFile, &v.BlockFile}) {
    f->Assign(f == &v.BinFile ? v.BinFileName : v.BlockFileName);
    f->RewriteOutput();
    f->Commit();
  }
  v.BlockFile.Reset();
  CloseRunFiles(v, RunFilesEnd::RunEnded);
  EXPECT_EQ(FilesIn(d), 0u);
}

// A factory run that fails before it has made its files leaves the files an earlier main
// conversion made in the same session alone.
TEST(CloseRunFiles, AFactoryRunDoesNotDeleteAnEarlierMainUploadsFiles) {
  TempDir d;
  RunVars v;
  v.MainUpload = true;
  d.Write("X.H86", "hex");
  v.InputFileName = d.File("X.H86");
  Made(v, d, "X");
  v.BlockFile.Commit();
  v.BlockFile.Reset();
  v.MainUpload = false;  // Factory Upload, failing in the bootstrap
  CloseRunFiles(v, RunFilesEnd::RunEnded);
  EXPECT_EQ(d.Read("X.BIN"), "image");
  EXPECT_EQ(d.Read("X.TVU"), "half");
  // ... or in the conversion of its flash code image, before its block file is started.
  v.FileBaseName = "Reserved";
  v.BinFileName = d.File("Reserved.BIN");
  v.BlockFileName = d.File("Reserved.TVU");
  v.BinFile.Assign(v.BinFileName);
  v.BinFile.RewriteOutput();
  CloseRunFiles(v, RunFilesEnd::ConversionFailed);
  EXPECT_EQ(d.Read("X.TVU"), "half");
  EXPECT_EQ(FilesIn(d), 3u);  // X.H86, X.BIN, X.TVU
}

TEST(ForgetRunFiles, ANewChoiceCountsNoEarlierFileAsItsOwn) {
  TempDir d;
  RunVars v;
  v.MainUpload = true;
  d.Write("X.H86", "hex");
  v.InputFileName = d.File("X.H86");
  Made(v, d, "X");
  v.BlockFile.Commit();
  ForgetRunFiles(v);
  EXPECT_FALSE(v.BinFile.created());
  EXPECT_FALSE(v.BlockFile.created());
  CloseRunFiles(v, RunFilesEnd::ConversionFailed);  // a conversion of the next choice fails early
  EXPECT_EQ(d.Read("X.BIN"), "image");
  EXPECT_EQ(d.Read("X.TVU"), "half");
}

}  // namespace
}  // namespace tvu
