#include "engine/engine.h"
#include "engine/run_end.h"
#include "engine/run_files.h"
#include "engine/states.h"

namespace tvu {

void EndRunWithError(RunContext& c, const std::string& message, RunEnd end) {
  RunVars& v = c.v;
  const bool converting = IsConversionState(v.RunState);
  CloseRunFiles(v, converting ? RunFilesEnd::ConversionFailed : RunFilesEnd::RunEnded);
  EndRun(c, end, message);
  v.RunState = State::Idle;
  if (v.MainUpload) {
    c.ui.Label12.caption = message;
    c.ui.Label12.font.color = kRed;
    // A file that failed to convert must not be offered for upload: the operator chooses again.
    if (converting) {
      c.ui.Label8.caption.clear();
      c.ui.BtnChooseFile.visible = true;
    }
  } else {
    c.ui.FUpHist.Add(message);
  }
  if (!converting) {
    // Nothing runs any more: the warning and the gauge go, and the operator can start again.
    c.ui.Label10.caption.clear();
    c.ui.Gauge.visible = false;
    c.ui.BtnBackToStart.visible = true;
  }
}

}  // namespace tvu
