/*
 * Runs one command as a sequence: open the port, run the unit, finish. Each step clicks a handler
 * and lets the timer run until the form is idle, and a step that cannot go on returns through
 * Finish. The exit status comes from the form's typed outcome once a run has ended, and from a
 * fixed status otherwise.
 */
#include "cli/scripted_run.h"

#include <iostream>

#include "cli/port_problem_report.h"
#include "cli/run_exit_status.h"
#include "cli/stop_signal.h"

namespace tvu {

ScriptedRun::ScriptedRun(CommDriver& driver, const CommonOptions& common, ScriptOutput& out, RunReport& report)
    : session(driver, common, out.terminal()), form(session.form), driver_(driver), common_(common), report_(report) {
  form.ctx->events = &session.printer.events();
  // With an event stream, the form reports to the stream and the printer's events become the
  // stream's next receiver.
  if (EventStream* events = report_.events(); events != nullptr) {
    events->SetNext(&session.printer.events());
    form.ctx->events = events;
  }
}

int ScriptedRun::OpenPort(int port, int baud, void (TForm1::*opener)(), bool (*offered)(const TForm1&)) {
  if (!session.Start(common_.capture)) return Finish(kExitUsage);
  form.ChoosePort(port);
  if (baud != 0) form.ChooseBaudRate(baud);
  if (!session.op.Click(opener)) return Finish(kExitUsage);
  if (!session.op.RunTimerUntilIdle()) return Finish(kExitStopped);
  // The port did not open (or opening it failed): the run has ended.
  if (form.v.Outcome.ended()) {
    session.printer.Finish();
    ReportPortProblem(form.v.Outcome, driver_, std::cerr);
    return Finish(ExitStatusFor(form.v.Outcome));
  }
  // The port states ended without an outcome, yet the form does not offer the command's next step.
  if (!offered(form)) return Finish(kExitRunFailed);
  return -1;
}

int ScriptedRun::RunUnit(void (TForm1::*start)()) {
  // Before the click, so that the recorded start time also covers what the start handler does.
  report_.Started();
  if (!session.op.Click(start)) return Finish(kExitRunFailed);
  if (!session.op.RunTimerUntilIdle()) return Finish(kExitStopped);
  ReportLineTrouble(form.v.Outcome, report_.setup().device, std::cerr);
  return Finish(ExitStatusFor(form.v.Outcome));
}

int ScriptedRun::Finish(int status) {
  // The session ends first: the outcome and the last error are read below, after it has had its
  // chance to change them.
  const int ended = session.Finish(status);
  // A refusal says what was wrong: the error the window would show, else the run's own text.
  const std::string& error = session.op.last_error();
  const std::string& refusal = !error.empty() ? error : form.v.Outcome.message;
  if (!error.empty()) report_.ErrorPrinted(error);
  return report_.Finish(form.v.Outcome, ended, refusal);
}

}  // namespace tvu
