#pragma once
// The skeleton that upload and factory share: the window logic on the chosen line, the record
// of the run, the button that opens the port and the one that starts the unit's run, and the
// way the command ends. Each command fills in what happens between the two buttons.
#include <string>

#include "cli/operator_session.h"
#include "cli/run_report.h"
#include "cli/script_output.h"
#include "cli/window_printer.h"

namespace tvu {

class ScriptedRun {
 public:
  ScriptedRun(CommDriver& driver, const CommonOptions& common, ScriptOutput& out, RunReport& report);

  // Activates the window (with the capture log when asked for), chooses COM `port` (and the rate
  // `baud`, unless 0) and clicks `opener`, then lets the port states run. Returns -1 when the
  // port is open and the form offers what the command clicks next (`offered`), else the status
  // the command ends with.
  int OpenPort(int port, int baud, void (TForm1::*opener)(), bool (*offered)(const TForm1&));
  // Clicks `start` (the unit's run begins now) and lets the states run to the end of the run.
  int RunUnit(void (TForm1::*start)());
  // Ends the command: the session first (a stopped run gets its end there), then the record
  // and the result line. Returns the exit status.
  int Finish(int status);

  OperatorSession session;
  TForm1& form;

 private:
  CommDriver& driver_;
  const CommonOptions& common_;
  RunReport& report_;
};

}  // namespace tvu
