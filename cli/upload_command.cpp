// tvuflash upload: a scripted operator for the main software upload.
#include <iostream>
#include <unistd.h>

#include "app/tform1.h"
#include "base/byte_file.h"
#include "cli/commands.h"
#include "cli/line_choice.h"
#include "cli/operator_session.h"
#include "cli/run_exit_status.h"

namespace tvu {

int RunUploadCommand(const UploadOptions& o) {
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
  const std::unique_ptr<CommDriver> driver = MakeLineDriver(line);
  OperatorSession session(*driver, o.common, isatty(STDOUT_FILENO) != 0);
  TForm1& form = session.form;
  ScriptedOperator& op = session.op;
  form.ctx->events = &session.printer;
  InstallStopHandler();
  if (!session.Start(o.common.capture)) return session.Finish(kExitUsage);
  form.ui.CommPortBox.SelectText(std::to_string(port.number));
  form.ui.BaudRateBox.SelectText(std::to_string(o.baud));
  auto finish = [&session](int status) { return session.Finish(status); };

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

  // "Start &Upload": the operator powers the unit up now.
  if (!op.Click(&TForm1::BtnStartRunClick)) return finish(kExitRunFailed);
  if (!op.RunTimerUntilIdle()) return finish(kExitStopped);
  return finish(ExitStatusFor(form.v.Outcome));
}

}  // namespace tvu
