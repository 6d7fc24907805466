#include "engine/input_preparation.h"

#include <string>

#include "base/block_layout.h"
#include "engine/conversion_display.h"
#include "engine/converted_files.h"
#include "base/file_error.h"
#include "engine/phases.h"
#include "engine/run_files.h"
#include "image/block_file.h"
#include "image/block_file_check.h"
#include "image/file_names.h"
#include "image/input_file.h"

namespace tvu {
namespace {

// A refused file: nothing is left open, the run stays idle and the operator sees why and can
// choose another file.
void ShowRefusal(RunContext& c, const std::string& message) {
  CloseRunFiles(c.v, RunFilesEnd::RunEnded);
  c.v.RunState = State::Idle;
  c.display.Status(StatusLine::Port, message, Tone::Alarm);
  c.display.Status(StatusLine::File, "");
  c.Offer([](Offers& o) { o.choose_file = true; });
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

void PrepareBinInput(RunContext& c) {
  RunVars& v = c.v;
  v.ImageBuffer.clear();
  v.BinFile.Assign(v.BinFileName);
  std::int64_t size = 0;
  RefusingOnError(c, [&] {
    v.BinFile.Reset();
    size = CheckBinInput(v.BinFile);
  });
  ShowPreparingImage(c.display, size);
  v.RecordCount = kMainImageRecords;
  v.RunState = State::CreateBlockFile;
}

}  // namespace

void PrepareInputFile(RunContext& c) {
  RunVars& v = c.v;
  // A run that ended early (a time-out, a halted upload) leaves its block file open; a new
  // choice starts from closed files, so that what is open later is this choice's own.
  ForgetRunFiles(v);
  c.display.ProgressHidden();
  switch (NameConversion(v)) {
    case InputKind::IntelHex:
      c.ShowRunPanel(false);
      v.HelpTopic = 4;
      ShowPreparingHex(c.display, v.BinFileName.str());
      v.RunState = State::FillImage;
      break;
    case InputKind::BinaryImage:
      c.ShowRunPanel(false);
      v.HelpTopic = 4;
      PrepareBinInput(c);
      break;
    case InputKind::BlockFile:
      v.BlockFile.Assign(v.BlockFileName);
      OpenBlockFile(c);
      break;
    case InputKind::Other:
      break;
  }
  if (BeforeInput(v.RunState)) v.RunState = State::UnknownExtension;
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
  // A trailer alone: the unit would be erased and given nothing.
  if (report.blocks == 0) Refuse(c, NothingToUploadText(path));

  c.display.ProgressHidden();
  c.display.PromptShown(Flow::Main, false);
  c.display.Status(StatusLine::Progress, "");
  c.display.Status(StatusLine::Port, "", Tone::Plain);
  RefusingOnError(c, [&] { v.BlockFile.Reset(); });
  c.Offer([](Offers& o) {
    o.repeat_upload = false;
    o.start_upload = true;
  });
  c.ShowRunPanel(true);
  v.HelpTopic = 4;
  std::int64_t size = 0;
  RefusingOnError(c, [&] { size = v.BlockFile.Size(); });
  v.BlockTotal = static_cast<std::int32_t>(size / static_cast<std::int64_t>(kBlockSize));
  c.Serial1.SetBaudrate(v.UploadBaud);
  v.RunState = State::ReadyToUpload;
}

}  // namespace tvu
