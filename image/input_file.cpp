#include "image/input_file.h"

#include <exception>
#include <string>
#include <vector>

#include "base/file_error.h"
#include "image/block_file_check.h"
#include "image/file_names.h"
#include "image/hex_conversion.h"
#include "image/hex_image.h"
#include "image/image_sizes.h"

namespace tvu {
namespace {

// A refused file: nothing is left open, the run stays idle and the operator sees why and can
// choose another file.
void ShowRefusal(RunContext& c, const std::string& message) {
  CloseQuietly(c.v.BinFile);
  CloseQuietly(c.v.BlockFile);
  ReleaseImage(c.v);
  c.v.RunState = 0;
  c.ui.Label12.caption = message;
  c.ui.Label12.font.color = kRed;
  c.ui.Label8.caption.clear();
  c.ui.BtnChooseFile.visible = true;
}

[[noreturn]] void Refuse(RunContext& c, const std::string& message) {
  ShowRefusal(c, message);
  throw InputError(message);
}

// Runs `step`; a FileError or InputError it throws refuses the file.
template <typename Step>
void RefusingOnError(RunContext& c, Step step) {
  try {
    step();
  } catch (const FileError& e) {
    ShowRefusal(c, e.what());
    throw;
  } catch (const InputError& e) {
    ShowRefusal(c, e.what());
    throw;
  }
}

// The first byte past 4 MiB that is not erased, or -1.
std::int64_t FirstDataPastImage(ByteFile& f, std::int64_t size) {
  std::vector<std::uint8_t> chunk(1 << 16);
  f.Seek(kMainImageBytes);
  for (std::int64_t pos = kMainImageBytes; pos < size;) {
    const std::size_t n = f.ReadSome(chunk.data(), chunk.size());
    if (n == 0) break;
    for (std::size_t i = 0; i < n; ++i) {
      if (chunk[i] != kErased) return pos + static_cast<std::int64_t>(i);
    }
    pos += static_cast<std::int64_t>(n);
  }
  return -1;
}

void PrepareBinInput(RunContext& c) {
  RunVars& v = c.v;
  ReleaseImage(v);
  v.BinFile.Assign(v.BinFileName);
  std::int64_t size = 0;
  RefusingOnError(c, [&] {
    v.BinFile.Reset();
    size = v.BinFile.Size();
  });
  if (size == 0) Refuse(c, v.BinFileName.str() + ": the file is empty, not a flash image");
  if (size > kMainImageBytes) {
    std::int64_t at = -1;
    RefusingOnError(c, [&] { at = FirstDataPastImage(v.BinFile, size); });
    if (at >= 0) {
      Refuse(c, v.BinFileName.str() + ": the image is " + std::to_string(size) +
                    " bytes, more than the 4 MiB flash, and holds data at " +
                    AddressText(static_cast<std::uint64_t>(at)));
    }
  }
  c.ui.Label12.caption = "Preparing input file, please wait ...";
  c.ui.Label12.font.color = kBlue;
  c.ui.Label8.caption = BinInputText(size);
  v.RecordCount = kMainImageRecords;
  v.RunState = 123;
}

}  // namespace

std::string BinInputText(std::int64_t size) {
  std::string s = "Converting .BIN file to .TVU format ...";
  // A whole 4 MiB image is the usual input; any other size is worth the operator's notice.
  if (size < kMainImageBytes) s += " (" + std::to_string(size) + " bytes, erased flash after it)";
  if (size > kMainImageBytes) s += " (" + std::to_string(size) + " bytes, erased past 4 MiB)";
  return s;
}

void PrepareInputFile(RunContext& c) {
  RunVars& v = c.v;
  // A run that ended early (a time-out, a halted upload) leaves its block file open; a new
  // choice starts from closed files, so that what is open later is this choice's own.
  CloseQuietly(v.BinFile);
  CloseQuietly(v.BlockFile);
  c.ui.Gauge.visible = false;
  const InputFileParts parts = SplitInputFileName(v.InputFileName.str());
  v.FileExt = parts.ext;
  v.FileBaseName = parts.base;
  const std::string& ext = v.FileExt.str();

  if (ext == "MCS" || ext == "H86") {
    c.ui.RunBox.visible = false;
    v.HelpTopic = 4;
    v.BlockFileName = v.FileBaseName.str() + ".TVU";
    v.BinFileName = v.FileBaseName.str() + ".BIN";
    c.ui.Label12.caption = "Preparing input file, please wait ...";
    c.ui.Label12.font.color = kBlue;
    c.ui.Label8.caption = "Emptying binary file:  " + v.BinFileName.str() + " ...";
    v.RunState = 104;
  }
  if (ext == "BIN") {
    c.ui.RunBox.visible = false;
    v.HelpTopic = 4;
    v.BinFileName = v.InputFileName;
    v.BlockFileName = v.FileBaseName.str() + ".TVU";
    PrepareBinInput(c);
  }
  if (ext == "TVU") {
    v.BlockFileName = v.InputFileName;
    v.BlockFile.Assign(v.BlockFileName);
    OpenBlockFile(c);
  }
  if (v.RunState < 40) v.RunState = 102;
}

void OpenBlockFile(RunContext& c) {
  RunVars& v = c.v;
  if (v.BlockFile.path().empty()) v.BlockFile.Assign(v.BlockFileName);
  const std::string path = v.BlockFile.path();
  BlockFileReport report;
  RefusingOnError(c, [&] {
    CloseQuietly(v.BlockFile);
    report = InspectBlockFile(path);
  });
  if (!report.sound) Refuse(c, BlockFileRefusal(path, report));

  c.ui.Gauge.visible = false;
  c.ui.Label10.visible = false;
  c.ui.Label2.caption.clear();
  c.ui.Label12.caption.clear();
  c.ui.Label12.font.color = kBlack;
  RefusingOnError(c, [&] { v.BlockFile.Reset(); });
  c.ui.BtnRepeatUpload.visible = false;
  c.ui.RunBox.visible = true;
  c.ui.BtnStartRun.visible = true;
  v.HelpTopic = 4;
  std::int64_t size = 0;
  RefusingOnError(c, [&] { size = v.BlockFile.Size(); });
  v.BlockTotal = static_cast<std::int32_t>(size / 135);
  c.Serial1.SetBaudrate(v.UploadBaud);
  v.RunState = 42;
}

}  // namespace tvu
