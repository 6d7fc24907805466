// tvuflash factory: a scripted operator for the factory bootstrap upload.
#include <iostream>
#include <string>
#include <unistd.h>

#include "app/tform1.h"
#include "cli/commands.h"
#include "cli/line_choice.h"
#include "cli/run_exit_status.h"
#include "cli/run_report.h"
#include "cli/scripted_run.h"
#include "cli/script_output.h"
#include "cli/unit_serial_option.h"
#include "firmware/image_origin.h"

namespace tvu {

int RunFactoryCommand(const FactoryOptions& o) {
  ScriptOutput out(o.common.quiet, o.common.json || o.common.events);
  // Said before anything else, --quiet or not: what the board is about to be sent.
  if (const std::string note = firmware::UnitImagesNote(); !note.empty()) {
    std::cerr << "Factory run with " << note << std::endl;
  }
  // From the first line printed on: a closed output or a hang-up ends the run as Ctrl-C does.
  InstallStopHandler();
  LineChoice line;
  if (!ChooseLine(o.port, o.simulate, true, o.sim_pacing, line, o.sim_block_write_ms)) return kExitUsage;
  const PortChoice& port = line.port;
  const std::unique_ptr<CommDriver> line_driver = MakeLineDriver(line);
  CommDriver& driver = *line_driver;
  RecordSetup record = CommandLineRecordSetup();
  SetRecordPort(record, o.port, port, o.simulate);
  record.baud = 38400;  // the rate of the block transfer, after the loaders at 19200
  record.kind = "factory";
  RunReport report(o.common, record, out);
  if (!report.Open()) return kExitUsage;
  if (const std::string refusal = UnitSerialRefusal(o.common, report.setup()); !refusal.empty()) {
    return report.Refuse(refusal);
  }
  ScriptedRun run(driver, o.common, out, report);
  run.session.printer.SetFactoryWaitsForEnter(!o.yes);

  // "Factory Bootstrap Upload": the port opens at 19200 and the jumper instructions show.
  if (const int status = run.OpenPort(port.number, 0, &TForm1::BtnBootClick,
                                      [](const TForm1& f) { return f.Offered().go_on; });
      status >= 0) {
    return status;
  }

  if (!o.yes) {
    std::ostream& prompt = out.quiet() ? std::cerr : std::cout;
    prompt << "Press Enter to proceed (Ctrl-C to stop)..." << std::flush;
    std::string line;
    if (g_stop_requested || !std::getline(std::cin, line)) {
      prompt << std::endl;
      if (g_stop_requested) return run.Finish(kExitStopped);
      // Standard input ended before an Enter: nobody is there to fit the jumpers. Reported as the
      // window's errors are, so that the refusal says it.
      run.form.ShowError("standard input ended before Enter was pressed; give --yes to proceed without waiting");
      return run.Finish(kExitUsage);
    }
  }
  // "&Proceed".
  return run.RunUnit(&TForm1::BtnGoOnClick);
}

}  // namespace tvu
