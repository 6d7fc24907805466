#pragma once
// The window logic with a scripted operator whose window lines go nowhere: a station shows its
// own line per port instead of the window's texts.
#include <ostream>

#include "app/tform1.h"
#include "base/clock.h"
#include "cli/commands.h"
#include "cli/scripted_operator.h"
#include "cli/window_printer.h"

namespace tvu {

struct QuietOperator {
  // The run limits are the command line's (common.limits).
  QuietOperator(CommDriver& driver, const CommonOptions& common);

  SystemClock clock;
  TForm1 form;
  std::ostream nowhere{nullptr};
  WindowPrinter printer{nowhere, false};
  ScriptedOperator op{form, printer};
};

}  // namespace tvu
