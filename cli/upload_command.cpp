// tvuflash upload: a scripted operator for the main software upload.
#include <iostream>
#include <unistd.h>

#include "app/tform1.h"
#include "base/byte_file.h"
#include "cli/block_file_input.h"
#include "cli/command_words.h"
#include "cli/commands.h"
#include "cli/input_check.h"
#include "cli/line_choice.h"
#include "cli/operator_session.h"
#include "cli/port_problem_report.h"
#include "cli/run_exit_status.h"
#include "cli/run_report.h"
#include "cli/script_output.h"

namespace tvu {
namespace {

// --wait: the operator has the unit ready before the handshake window starts. Returns the exit
// status to end with, or -1 to go on.
int WaitForEnter(ScriptOutput& out) {
  std::ostream& prompt = out.quiet() ? std::cerr : std::cout;
  prompt << "After Enter, power the unit up within " << kHandshakeWindowSeconds << " seconds." << std::endl;
  prompt << "Press Enter to start the upload (Ctrl-C to stop)..." << std::flush;
  std::string answer;
  if (!g_stop_requested && std::getline(std::cin, answer)) return -1;
  prompt << std::endl;
  if (g_stop_requested) return kExitStopped;
  // Standard input ended before an Enter: nobody is there to power the unit up.
  std::cerr << "error: standard input ended before Enter was pressed; leave out --wait to start at once" << std::endl;
  return kExitUsage;
}

}  // namespace

int RunUploadCommand(const UploadOptions& o) {
  ScriptOutput out(o.common.quiet, o.common.json);
  // From the first line printed on: a closed output or a hang-up ends the run as Ctrl-C does.
  InstallStopHandler();
  if (o.baud != 38400 && o.baud != 57600) {
    std::cerr << "error: --baud must be 38400 or 57600" << std::endl;
    return kExitUsage;
  }
  if (const std::string problem = InputFileProblem(o.input); !problem.empty()) {
    std::cerr << "error: " << o.input << ": " << problem << std::endl;
    return kExitUsage;
  }
  LineChoice line;
  if (!ChooseLine(o.port, o.simulate, false, o.sim_pacing, line, o.sim_block_write_ms)) return kExitUsage;
  const PortChoice& port = line.port;
  const std::string input = AbsolutePath(o.input);
  const std::unique_ptr<CommDriver> line_driver = MakeLineDriver(line);
  CommDriver& driver = *line_driver;
  RecordSetup record = CommandLineRecordSetup();
  SetRecordPort(record, o.port, port);
  record.baud = o.baud;
  record.kind = "main";
  record.input = input;
  RunReport report(o.common, record, out);
  if (!report.Open()) return kExitUsage;
  // A block file that would be refused once chosen is refused before the port is opened.
  if (const std::string refusal = BlockFileInputRefusal(input); !refusal.empty()) return report.Refuse(refusal);
  OperatorSession session(driver, o.common, out.terminal());
  TForm1& form = session.form;
  ScriptedOperator& op = session.op;
  form.ctx->events = &session.printer;
  session.printer.SetWords(UploadWords());
  auto finish = [&session, &report](int status) {
    // The session ends first: a stopped run gets its end there, and the record tells it.
    const int ended = session.Finish(status);
    // A refusal says what was wrong: the error the window would show, else its panel's text.
    const std::string& error = session.op.last_error();
    return report.Finish(session.form.v.Outcome, ended, error.empty() ? session.form.ui.Label12.caption : error);
  };
  if (!session.Start(o.common.capture)) return finish(kExitUsage);
  form.ui.CommPortBox.SelectText(std::to_string(port.number));
  form.ui.BaudRateBox.SelectText(std::to_string(o.baud));

  // "&Software Upload": the port states open the port and report it.
  if (!op.Click(&TForm1::Btn2UploadClick)) return finish(kExitUsage);
  if (!op.RunTimerUntilIdle()) return finish(kExitStopped);
  // The port did not open (or opening it failed): the run has ended.
  if (form.v.Outcome.ended()) {
    session.printer.Finish();
    ReportPortProblem(form.v.Outcome, driver, std::cerr);
    return finish(ExitStatusFor(form.v.Outcome));
  }
  if (!form.ReadyForInput()) return finish(kExitRunFailed);

  // "Choose File": the conversion states run back to back (no unit is waiting yet). A refused
  // file is an input error, a file that could not be written a failed run (the outcome says
  // which); a conversion that did not get to "Start Upload" is an input error.
  op.ChooseFile(input);
  op.StepUntilIdle();
  if (form.v.Outcome.ended()) return finish(ExitStatusFor(form.v.Outcome));
  if (!form.ReadyToStart()) return finish(kExitUsage);

  if (o.wait) {
    if (const int status = WaitForEnter(out); status >= 0) return finish(status);
  }
  // "Start &Upload": the operator powers the unit up now.
  report.Started();
  if (!op.Click(&TForm1::BtnStartRunClick)) return finish(kExitRunFailed);
  if (!op.RunTimerUntilIdle()) return finish(kExitStopped);
  return finish(ExitStatusFor(form.v.Outcome));
}

}  // namespace tvu
