#include "engine/line_lost.h"

#include "engine/run_end.h"
#include "engine/phases.h"

namespace tvu {
namespace {

// Where a run stands, as far as the unit's flash is concerned.
enum class Stage {
  NotTalking,   // the port is being opened, a file converted, a result shown
  BeforeErase,  // the handshake: the unit still has its firmware
  Erased,       // from "GO" to the last block, or any part of a factory run: no working firmware
  AllTaken,     // "UPLOAD DONE" sent: every block was taken, the unit's own check not yet told
  Uploaded,     // after "THANK YOU": the flash is written, the unit's checksum not yet asked
};

Stage StageOf(const RunVars& v) {
  const State s = v.RunState;
  // A factory board has no usable boot block to begin with.
  if (InBootstrap(s)) return Stage::Erased;
  // "GO" goes out in its own state: until then the unit has not begun to erase.
  if (PhaseOf(s) == Phase::WaitingForUnit || s == State::SendGo) {
    return v.MainUpload ? Stage::BeforeErase : Stage::Erased;
  }
  if (s == State::EndBlocks) return v.MainUpload ? Stage::Uploaded : Stage::NotTalking;
  if (s == State::SendUploadDone || s == State::AwaitThankYou) return Stage::AllTaken;
  if (WritesFlash(s)) return Stage::Erased;
  if (PhaseOf(s) == Phase::Querying && v.MainUpload) return Stage::Uploaded;
  return Stage::NotTalking;
}

}  // namespace

// Short enough for the status line of the main panel.
std::string LineLostMessage(const RunContext& c) {
  const RunVars& v = c.v;
  const std::string port = "Port lost on " + c.PortLabel();
  switch (StageOf(v)) {
    case Stage::NotTalking:
      return {};
    case Stage::BeforeErase:
      return port + " before the upload began: the unit's firmware is unchanged";
    case Stage::Erased:
      if (InBootstrap(v.RunState)) return port + " during the bootstrap: the unit has no working firmware";
      return port + " at block " + std::to_string(v.BlockNumber) + " of " + std::to_string(v.BlockTotal) +
             ": the unit has no working firmware";
    case Stage::AllTaken:
      return port + " after the last block: the unit took all " + std::to_string(v.BlockTotal) +
             " blocks, but its own check of the upload did not report";
    case Stage::Uploaded:
      return port + " after the upload: the unit's memory checksum was not checked";
  }
  return {};
}

bool EndRunIfLineLost(RunContext& c) {
  RunVars& v = c.v;
  if (v.RunState == State::Idle || !c.Serial1.LineLost()) return false;
  const std::string message = LineLostMessage(c);
  if (message.empty()) return false;

  // The run panel's progress line would say a block is being sent.
  const bool main = v.MainUpload;
  if (main) c.display.Status(StatusLine::Progress, "");
  EndRunWithError(c, message, RunEnd::PortLost);
  if (main) {
    // The adapter may be back under its name: Repeat Upload opens the port again.
    OfferAnotherGo(c);
    c.display.Prompt(Flow::Main, OperatorPrompt::LineLostNextStep);
  }
  return true;
}

}  // namespace tvu
