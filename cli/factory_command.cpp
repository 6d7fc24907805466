// tvuflash factory: a scripted operator for the factory bootstrap upload.
#include <QCoreApplication>
#include <iostream>
#include <string>
#include <unistd.h>

#include "app/tform1.h"
#include "cli/commands.h"
#include "cli/line_choice.h"
#include "cli/operator_session.h"

namespace tvu {

int RunFactoryCommand(const FactoryOptions& o) {
  LineChoice line;
  if (!ChooseLine(o.port, o.simulate, true, o.sim_pacing, line)) return kExitUsage;
  const PortChoice& port = line.port;
  QtCommDriver driver;
  MapLine(line, driver);
  OperatorSession session(driver, o.common, isatty(STDOUT_FILENO) != 0);
  TForm1& form = session.form;
  ScriptedOperator& op = session.op;
  InstallStopHandler();
  if (!session.Start(o.common.capture)) return session.Finish(kExitUsage);
  form.ui.CommPortBox.SelectText(std::to_string(port.number));
  auto finish = [&session](int status) { return session.Finish(status); };

  // "Factory Bootstrap Upload": the port opens at 19200 and the jumper instructions show.
  if (!op.Click(&TForm1::BtnBootClick)) return finish(kExitUsage);
  if (!op.RunTimerUntilIdle()) return finish(kExitStopped);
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

  bool completed = false;
  for (const auto& line : form.ui.FUpHist.lines) {
    if (line.rfind("Factory Upload completed in ", 0) == 0) completed = true;
  }
  return finish(completed && op.errors_reported() == 0 ? kExitOk : kExitRunFailed);
}

}  // namespace tvu
