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
    c.display.Status(StatusLine::Port, message, Tone::Alarm);
    // A file that failed to convert must not be offered for upload: the operator chooses again.
    if (converting) {
      c.display.Status(StatusLine::File, "");
      c.Offer([](Offers& o) { o.choose_file = true; });
    }
  } else {
    c.display.HistoryAdd(message);
  }
  if (!converting) {
    // Nothing runs any more: the warning and the gauge go, and the operator can start again.
    c.display.Prompt(Flow::Main, OperatorPrompt::None);
    c.display.ProgressHidden();
    c.Offer([](Offers& o) { o.back_to_start = true; });
  }
}

}  // namespace tvu
