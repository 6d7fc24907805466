// tvuflash factory: a scripted operator for the factory bootstrap upload.
#include <QCoreApplication>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/tform1.h"
#include "cli/commands.h"
#include "cli/port_choice.h"
#include "cli/scripted_operator.h"
#include "cli/window_printer.h"
#include "serial/qt/qt_comm_driver.h"
#include "sim/pty_unit.h"

namespace tvu {

int RunFactoryCommand(const FactoryOptions& o) {
  std::unique_ptr<sim::PtyUnit> unit;
  std::string port_text = o.port;
  if (o.simulate) {
    sim::UnitOptions unit_options;
    unit_options.jumpers_fitted = true;
    unit_options.pacing = o.sim_pacing;
    unit = std::make_unique<sim::PtyUnit>(unit_options);
    port_text = unit->SlavePath();
    std::cout << "Virtual unit (jumpers fitted) on " << port_text << std::endl;
  }
  const PortChoice port = ParsePortArgument(port_text);
  if (!port.error.empty()) {
    std::cerr << "error: " << port.error << std::endl;
    return kExitUsage;
  }

  QtCommDriver driver;
  if (!port.device.empty()) driver.SetPortOverride(port.number, port.device);
  SystemClock clock;
  Form1Setup setup;
  setup.driver = &driver;
  setup.clock = &clock;
  setup.program_path = o.common.program_path;
  setup.data_dir_override =
      o.common.data_dir.empty() ? std::string() : std::filesystem::absolute(o.common.data_dir).string();
  TForm1 form(setup);
  WindowPrinter printer(std::cout, isatty(STDOUT_FILENO) != 0);
  ScriptedOperator op(form, printer);
  InstallStopHandler();

  form.FormActivate();
  printer.Prime(form.ui);
  if (o.common.capture) {
    if (!op.Click(&TForm1::BtnCaptureFileClick)) return kExitUsage;
    std::cout << "Capture log: " << form.v.DataDir << "Capture.txt" << std::endl;
  }
  form.ui.CommPortBox.SelectText(std::to_string(port.number));

  auto finish = [&](int status) {
    op.Shutdown();
    return g_stop_requested ? kExitStopped : status;
  };

  // "Factory Bootstrap Upload": the port opens at 19200 and the jumper instructions show.
  if (!op.Click(&TForm1::BtnBootClick)) return finish(kExitUsage);
  if (!op.RunTimerUntilIdle()) return finish(kExitStopped);
  if (!form.ui.BtnGoOn.visible) return finish(kExitRunFailed);

  if (!o.yes) {
    std::cout << "Press Enter to proceed (Ctrl-C to stop)..." << std::flush;
    std::string line;
    if (!std::getline(std::cin, line) || g_stop_requested) return finish(kExitStopped);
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
