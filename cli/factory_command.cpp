// tvuflash factory: a scripted operator for the factory bootstrap upload.
#include <iostream>
#include <string>
#include <unistd.h>

#include "app/tform1.h"
#include "cli/commands.h"
#include "cli/line_choice.h"
#include "cli/operator_session.h"
#include "cli/run_exit_status.h"

namespace tvu {

int RunFactoryCommand(const FactoryOptions& o) {
  LineChoice line;
  if (!ChooseLine(o.port, o.simulate, true, o.sim_pacing, line)) return kExitUsage;
  const PortChoice& port = line.port;
  const std::unique_ptr<CommDriver> driver = MakeLineDriver(line);
  OperatorSession session(*driver, o.common, isatty(STDOUT_FILENO) != 0);
  TForm1& form = session.form;
  ScriptedOperator& op = session.op;
  form.ctx->events = &session.printer;
  InstallStopHandler();
  if (!session.Start(o.common.capture)) return session.Finish(kExitUsage);
  form.ui.CommPortBox.SelectText(std::to_string(port.number));
  auto finish = [&session](int status) { return session.Finish(status); };

  // "Factory Bootstrap Upload": the port opens at 19200 and the jumper instructions show.
  if (!op.Click(&TForm1::BtnBootClick)) return finish(kExitUsage);
  if (!op.RunTimerUntilIdle()) return finish(kExitStopped);
  // The port did not open (or opening it failed): the run has ended.
  if (form.v.Outcome.ended()) return finish(ExitStatusFor(form.v.Outcome));
  if (!form.ui.BtnGoOn.visible) return finish(kExitRunFailed);

  if (!o.yes) {
    std::cout << "Press Enter to proceed (Ctrl-C to stop)..." << std::flush;
    std::string line;
    if (!std::getline(std::cin, line) || g_stop_requested) {
      std::cout << std::endl;
      return finish(kExitStopped);
    }
  }
  // "&Proceed".
  if (!op.Click(&TForm1::BtnGoOnClick)) return finish(kExitRunFailed);
  if (!op.RunTimerUntilIdle()) return finish(kExitStopped);
  return finish(ExitStatusFor(form.v.Outcome));
}

}  // namespace tvu
