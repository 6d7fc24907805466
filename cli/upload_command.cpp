// tvuflash upload: a scripted operator for the main software upload.
#include <iostream>
#include <unistd.h>

#include "app/tform1.h"
#include "base/byte_file.h"
#include "cli/command_words.h"
#include "cli/commands.h"
#include "cli/line_choice.h"
#include "cli/operator_session.h"
#include "cli/run_exit_status.h"
#include "cli/run_report.h"
#include "cli/script_output.h"

namespace tvu {
namespace {

// --wait: the operator has the unit ready before the handshake window starts.
bool WaitForEnter(ScriptOutput& out) {
  std::ostream& prompt = out.quiet() ? std::cerr : std::cout;
  prompt << "After Enter, power the unit up within " << kHandshakeWindowSeconds << " seconds." << std::endl;
  prompt << "Press Enter to start the upload (Ctrl-C to stop)..." << std::flush;
  std::string answer;
  const bool go = static_cast<bool>(std::getline(std::cin, answer)) && !g_stop_requested;
  if (!go) prompt << std::endl;
  return go;
}

}  // namespace

int RunUploadCommand(const UploadOptions& o) {
  ScriptOutput out(o.common.quiet, o.common.json);
  if (o.baud != 38400 && o.baud != 57600) {
    std::cerr << "error: --baud must be 38400 or 57600" << std::endl;
    return kExitUsage;
  }
  if (!FileExists(o.input)) {
    std::cerr << "error: " << o.input << ": no such file" << std::endl;
    return kExitUsage;
  }
  LineChoice line;
  if (!ChooseLine(o.port, o.simulate, false, o.sim_pacing, line)) return kExitUsage;
  const PortChoice& port = line.port;
  const std::string input = AbsolutePath(o.input);
  QtCommDriver driver;
  MapLine(line, driver);
  RecordSetup record = CommandLineRecordSetup();
  SetRecordPort(record, o.port, port);
  record.baud = o.baud;
  record.kind = "main";
  record.input = input;
  RunReport report(o.common, record, out);
  if (!report.Open()) return kExitUsage;
  OperatorSession session(driver, o.common, out.terminal());
  TForm1& form = session.form;
  ScriptedOperator& op = session.op;
  form.ctx->events = &session.printer;
  session.printer.SetWords(UploadWords());
  InstallStopHandler();
  auto finish = [&session, &report](int status) { return report.Finish(session.form.v.Outcome, session.Finish(status)); };
  if (!session.Start(o.common.capture)) return finish(kExitUsage);
  form.ui.CommPortBox.SelectText(std::to_string(port.number));
  form.ui.BaudRateBox.SelectText(std::to_string(o.baud));

  // "&Software Upload": the port states open the port and report it.
  if (!op.Click(&TForm1::Btn2UploadClick)) return finish(kExitUsage);
  if (!op.RunTimerUntilIdle()) return finish(kExitStopped);
  // The port did not open (or opening it failed): the run has ended.
  if (form.v.Outcome.ended()) return finish(ExitStatusFor(form.v.Outcome));
  if (!form.ui.BtnChooseFile.visible) return finish(kExitRunFailed);

  // "Choose File": the conversion states run back to back (no unit is waiting yet). A file that
  // was refused or failed to convert is an input error.
  op.ChooseFile(input);
  op.StepUntilIdle();
  if (form.v.Outcome.ended() || !form.ui.BtnStartRun.visible || !form.ui.RunBox.visible) {
    return finish(kExitUsage);
  }

  if (o.wait && !WaitForEnter(out)) return finish(kExitStopped);
  // "Start &Upload": the operator powers the unit up now.
  report.Started();
  if (!op.Click(&TForm1::BtnStartRunClick)) return finish(kExitRunFailed);
  if (!op.RunTimerUntilIdle()) return finish(kExitStopped);
  return finish(ExitStatusFor(form.v.Outcome));
}

}  // namespace tvu
