#pragma once
// The command line as a scripted operator: it clicks the window's handlers in the order an
// operator would and lets the 50 ms timer run the states in between, on the command line's event loop.
#include <atomic>
#include <string>

#include "app/tform1.h"
#include "cli/window_printer.h"

namespace tvu {

// Set by Ctrl-C; every wait ends at the next tick.
extern std::atomic<bool> g_stop_requested;
void InstallStopHandler();

class ScriptedOperator {
 public:
  ScriptedOperator(TForm1& form, WindowPrinter& printer);

  // Clicks a handler the way the window does: an error it raises is reported, and the run stays
  // where it was. Returns false when the handler failed.
  bool Click(void (TForm1::*handler)());
  // Lets the timer tick every 50 ms until the run is idle (RunState 0) or Ctrl-C.
  // Returns false when stopped by Ctrl-C.
  bool RunTimerUntilIdle();
  // Steps the states back to back without waiting for the timer (no unit is waiting).
  void StepUntilIdle();
  // Chooses a file in the file chooser as an operator typing its name and pressing OK.
  void ChooseFile(const std::string& path);
  // Ends cleanly after Ctrl-C or at the end: files closed, capture closed, port closed.
  void Shutdown();

  int errors_reported() const { return errors_; }
  const std::string& last_error() const { return last_error_; }

 private:
  void Refresh();
  TForm1& form_;
  WindowPrinter& printer_;
  std::string pending_choice_;
  int errors_ = 0;
  std::string last_error_;
};

}  // namespace tvu
