// The conversion of the chosen input file, one long step per tick (104, 112, 123, 124), and
// state 42, where a ready block file waits for the operator to start the upload.
#include <exception>
#include <string>

#include "engine/conversion_display.h"
#include "engine/conversion_steps.h"
#include "engine/run_files.h"
#include "engine/states.h"
#include "engine/transfer_time.h"
#include "image/upload_time.h"

namespace tvu {
namespace {

// A conversion that failed must leave nothing that looks usable: the outputs still being
// written are removed, and any file of their names that was there before stays as it was. The
// operator's own input is never touched.
void DiscardConversion(RunContext& c) { CloseRunFiles(c.v, RunFilesEnd::ConversionFailed); }

void State104(RunContext& c) {
  CreateEmptyImage(c.v);
  ShowHexToImage(c.display);
  c.v.RunState = State::ConvertHex;
}

void State112(RunContext& c) {
  ConvertHexToImage(c.v, FlashCode{c.FlashCodeLines(), {}});
  ShowImageToBlocks(c.display);
  c.v.RunState = State::CreateBlockFile;
}

void State123(RunContext& c) {
  c.v.BlockFile.Assign(c.v.BlockFileName);
  c.v.BlockFile.RewriteOutput(c.v.InputFileName);
  c.v.RunState = State::BuildBlockFile;
}

void State124(RunContext& c) {
  BuildBlockFile(c.v);
  ShowConverted(c.display, c.v.LastReply.str());
  c.ShowRunPanel(true);
  c.v.RunState = State::ReadyToUpload;
}

void State42(RunContext& c) {
  c.display.Status(StatusLine::Progress, "");
  c.display.Prompt(Flow::Main, OperatorPrompt::PowerOffThenStart);
  c.Offer([](Offers& o) { o.start_upload = true; });
  ShowUploadSize(c.display, c.v.BlockTotal, c.Serial1.Baudrate(), c.fast_transfer);
  c.v.RunState = State::Idle;
}

// Runs a conversion step; when it fails, its files are discarded and the error goes on to the
// tick, which ends the run and reports it (RunState is left as it was for that).
template <typename Step>
void Converting(RunContext& c, Step step) {
  try {
    step(c);
  } catch (...) {
    DiscardConversion(c);
    throw;
  }
}

}  // namespace

bool PerformConversionState(RunContext& c, State state) {
  switch (state) {
    case State::ReadyToUpload: State42(c); return true;
    case State::FillImage: Converting(c, State104); return true;
    case State::ConvertHex: Converting(c, State112); return true;
    case State::CreateBlockFile: Converting(c, State123); return true;
    case State::BuildBlockFile: Converting(c, State124); return true;
    default: return false;
  }
}

}  // namespace tvu
