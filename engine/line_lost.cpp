#include "engine/line_lost.h"

#include "engine/engine.h"

namespace tvu {
namespace {

// Where a run stands, as far as the unit's flash is concerned.
enum class Stage {
  NotTalking,   // the port is being opened, a file converted, a result shown
  BeforeErase,  // the handshake: the unit still has its firmware
  Erased,       // from "GO" to "THANK YOU", or any part of a factory run: no working firmware
  Uploaded,     // after "THANK YOU": the flash is written, the unit's checksum not yet asked
};

bool InBootstrap(std::int16_t s) { return s >= 544 && s <= 576; }

Stage StageOf(const RunVars& v) {
  const std::int16_t s = v.RunState;
  // A factory board has no usable boot block to begin with.
  if (InBootstrap(s)) return Stage::Erased;
  if (s == 44 || s == 45 || s == 54) return v.MainUpload ? Stage::BeforeErase : Stage::Erased;
  if ((s >= 55 && s <= 74) || s == 999) return Stage::Erased;
  if (s >= 75 && s <= 81 && v.MainUpload) return Stage::Uploaded;
  return Stage::NotTalking;
}

}  // namespace

std::string LineLostMessage(const RunContext& c) {
  const RunVars& v = c.v;
  const std::string port = "Port lost on Com " + std::to_string(c.Serial1.Port());
  const std::string blocks = "block " + std::to_string(v.BlockNumber) + " of " + std::to_string(v.BlockTotal);
  switch (StageOf(v)) {
    case Stage::NotTalking:
      return {};
    case Stage::BeforeErase:
      return port + " before the upload began: the unit's firmware is unchanged";
    case Stage::Erased:
      if (InBootstrap(v.RunState)) {
        return port + " during the bootstrap upload: the unit has no working firmware; run the factory upload again";
      }
      return port + " at " + blocks + ": the unit has no working firmware; reconnect and run the upload again";
    case Stage::Uploaded:
      return port + " after the upload (" + blocks + "): the unit's memory checksum was not checked";
  }
  return {};
}

bool EndRunIfLineLost(RunContext& c) {
  RunVars& v = c.v;
  if (v.RunState == 0 || !c.Serial1.LineLost()) return false;
  const std::string message = LineLostMessage(c);
  if (message.empty()) return false;

  const std::int16_t state = v.RunState;
  if (v.MainUpload) {
    // The run panel shows it where the block count was; the history keeps it with the rest.
    c.ui.Label2.caption = message;
    c.ui.FUpHist.Add(message);
  }
  EndRunWithError(c, message);

  RunOutcome& o = v.Outcome;
  o.end = RunEnd::PortLost;
  o.state = state;
  o.message = message;
  o.blocks_total = v.BlockTotal;
  o.blocks_sent = v.BlockNumber;
  o.end_time = c.clock.TimeOfDay();
  return true;
}

}  // namespace tvu
