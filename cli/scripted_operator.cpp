/*
 * Drives the form without a window: the constructor replaces its callbacks with console output and
 * a file choice made beforehand, and the methods then run handlers and timer ticks. Errors shown
 * through the form are counted and the latest is kept. Both loops test g_stop_requested before
 * each tick.
 */
#include "cli/scripted_operator.h"

#include <exception>
#include <iostream>

#include "app/typed_choice.h"
#include "cli/event_loop.h"
#include "cli/stop_signal.h"
#include "engine/run_files.h"

namespace tvu {

std::atomic<bool> g_stop_requested{false};

void InstallStopHandler() { InstallStopSignals(g_stop_requested); }

ScriptedOperator::ScriptedOperator(TForm1& form, WindowPrinter& printer) : form_(form), printer_(printer) {
  // The callbacks capture this, so the form must not call them once this object is gone.
  form_.ShowError = [this](const std::string& m) {
    ++errors_;
    last_error_ = m;
    printer_.Finish();
    printer_.ErrorReported(m);
    std::cerr << "error: " << m << std::endl;
  };
  form_.ShowWarning = [this](const std::string& m) {
    printer_.Finish();
    std::cerr << "warning: " << m << std::endl;
  };
  // The command line names its files in full: the window's remembered directory stays as it is.
  form_.Form2->RememberDirectory = false;
  form_.ProcessMessages = [] { ProcessPendingEvents(); };
  form_.ShowForm2Modal = [this] { AnswerChooser(form_, pending_choice_); };
  form_.ShowHelp = [](int) {};
  form_.CloseWindow = [] {};
}

void ScriptedOperator::Refresh() { printer_.Flush(); }

bool ScriptedOperator::Click(void (TForm1::*handler)()) {
  const bool ok = form_.Guarded([&] { (form_.*handler)(); });
  Refresh();
  return ok;
}

bool ScriptedOperator::RunTimerUntilIdle() {
  RunTicks(std::chrono::milliseconds(50), [this] {
    if (g_stop_requested) return false;
    form_.Timer1Timer();
    Refresh();
    return !form_.Idle();
  });
  // The flag is read again, so a stop that arrives during the last tick gives false even if the
  // form has become idle.
  return !g_stop_requested;
}

void ScriptedOperator::StepUntilIdle() {
  while (!form_.Idle() && !g_stop_requested) {
    form_.Timer1Timer();
    Refresh();
  }
}

void ScriptedOperator::ChooseFile(const std::string& path) {
  // Set before the click, because the chooser callback reads pending_choice_ while the handler
  // runs.
  pending_choice_ = path;
  Click(&TForm1::BtnChooseFileClick);
}

void ScriptedOperator::Shutdown() {
  form_.AbandonRun(RunEnd::None);
  // These errors go straight to standard error: they change neither errors_ nor last_error_.
  for (const std::string& e : CloseRunFiles(form_.v, RunFilesEnd::RunEnded)) std::cerr << "error: " << e << std::endl;
  form_.Guarded([this] { form_.BtnCloseClick(); });
  form_.Serial1->SetOpen(false);
  printer_.Finish();
}

}  // namespace tvu
