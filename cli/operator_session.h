#pragma once
// What every scripted command needs: the window logic on a driver and the local clock, the
// printer of what the operator would read, and the scripted operator; started as the window
// starts (activation, the capture log when asked for).
#include <iostream>
#include <string>

#include "app/tform1.h"
#include "cli/commands.h"
#include "cli/scripted_operator.h"
#include "cli/window_printer.h"

namespace tvu {

// The file chooser makes its directory the current one, so names given relative to where the
// command was started are resolved before the window exists. Empty stays empty.
std::string AbsolutePath(const std::string& path);

// The window logic's setup from the command line's options (data directory, remembered port, fast
// transfer, the port's name, the run limits), on the given driver and clock.
Form1Setup CommandLineFormSetup(CommDriver& driver, Clock& clock, const CommonOptions& common);
// The same with no driver and clock yet (a station's port has its own).
Form1Setup CommandLineFormSetup(const CommonOptions& common);

class OperatorSession {
 public:
  OperatorSession(CommDriver& driver, const CommonOptions& common, bool terminal);

  // Activates the window and enables the capture log when asked for; false when it could not be.
  bool Start(bool capture);
  // Ends cleanly (files, capture and port closed); Ctrl-C turns any status into 130.
  int Finish(int status);

  SystemClock clock;
  TForm1 form;
  WindowPrinter printer;
  ScriptedOperator op;
};

}  // namespace tvu
