// tvuflash factory: a scripted operator for the factory bootstrap upload.
#include <iostream>
#include <string>
#include <unistd.h>

#include "app/tform1.h"
#include "cli/command_words.h"
#include "cli/commands.h"
#include "cli/line_choice.h"
#include "cli/operator_session.h"
#include "cli/port_problem_report.h"
#include "cli/run_exit_status.h"
#include "cli/run_report.h"
#include "cli/script_output.h"

namespace tvu {

int RunFactoryCommand(const FactoryOptions& o) {
  ScriptOutput out(o.common.quiet, o.common.json);
  // From the first line printed on: a closed output or a hang-up ends the run as Ctrl-C does.
  InstallStopHandler();
  LineChoice line;
  if (!ChooseLine(o.port, o.simulate, true, o.sim_pacing, line, o.sim_block_write_ms)) return kExitUsage;
  const PortChoice& port = line.port;
  const std::unique_ptr<CommDriver> line_driver = MakeLineDriver(line);
  CommDriver& driver = *line_driver;
  RecordSetup record = CommandLineRecordSetup();
  SetRecordPort(record, o.port, port);
  record.baud = 38400;  // the rate of the block transfer, after the loaders at 19200
  record.kind = "factory";
  RunReport report(o.common, record, out);
  if (!report.Open()) return kExitUsage;
  OperatorSession session(driver, o.common, out.terminal());
  TForm1& form = session.form;
  ScriptedOperator& op = session.op;
  form.ctx->events = &session.printer;
  session.printer.SetWords(FactoryWords(!o.yes));
  auto finish = [&session, &report](int status) {
    // The session ends first: a stopped run gets its end there, and the record tells it.
    const int ended = session.Finish(status);
    // A refusal says what was wrong: the error the window would show, else its panel's text.
    const std::string& error = session.op.last_error();
    return report.Finish(session.form.v.Outcome, ended, error.empty() ? session.form.ui.Label12.caption : error);
  };
  if (!session.Start(o.common.capture)) return finish(kExitUsage);
  form.ui.CommPortBox.SelectText(std::to_string(port.number));

  // "Factory Bootstrap Upload": the port opens at 19200 and the jumper instructions show.
  if (!op.Click(&TForm1::BtnBootClick)) return finish(kExitUsage);
  if (!op.RunTimerUntilIdle()) return finish(kExitStopped);
  // The port did not open (or opening it failed): the run has ended.
  if (form.v.Outcome.ended()) {
    session.printer.Finish();
    ReportPortProblem(form.v.Outcome, driver, std::cerr);
    return finish(ExitStatusFor(form.v.Outcome));
  }
  if (!form.Offered().go_on) return finish(kExitRunFailed);

  if (!o.yes) {
    std::ostream& prompt = out.quiet() ? std::cerr : std::cout;
    prompt << "Press Enter to proceed (Ctrl-C to stop)..." << std::flush;
    std::string line;
    if (g_stop_requested || !std::getline(std::cin, line)) {
      prompt << std::endl;
      if (g_stop_requested) return finish(kExitStopped);
      // Standard input ended before an Enter: nobody is there to fit the jumpers.
      std::cerr << "error: standard input ended before Enter was pressed; give --yes to proceed without waiting"
                << std::endl;
      return finish(kExitUsage);
    }
  }
  // "&Proceed".
  report.Started();
  if (!op.Click(&TForm1::BtnGoOnClick)) return finish(kExitRunFailed);
  if (!op.RunTimerUntilIdle()) return finish(kExitStopped);
  return finish(ExitStatusFor(form.v.Outcome));
}

}  // namespace tvu
