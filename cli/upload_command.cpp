// tvuflash upload: a scripted operator for the main software upload.
#include <iostream>
#include <optional>
#include <unistd.h>

#include "app/tform1.h"
#include "base/byte_file.h"
#include "base/file_error.h"
#include "cli/adapter_latency_note.h"
#include "cli/block_file_input.h"
#include "cli/commands.h"
#include "cli/input_check.h"
#include "cli/line_choice.h"
#include "cli/output_dir.h"
#include "cli/run_exit_status.h"
#include "cli/run_report.h"
#include "cli/scripted_run.h"
#include "cli/signature_rule.h"
#include "cli/unit_serial_option.h"
#include "record/input_digest.h"
#include "cli/script_output.h"

namespace tvu {
namespace {

// The handshake window after "Start Upload": the unit must be powered up within it.
constexpr double kHandshakeWindowSeconds = 12.5;

// --wait: the operator has the unit ready before the handshake window starts. Returns the exit
// status to end with, or -1 to go on.
int WaitForEnter(ScriptOutput& out, TForm1& form) {
  std::ostream& prompt = out.quiet() ? std::cerr : std::cout;
  prompt << "After Enter, power the unit up within " << kHandshakeWindowSeconds << " seconds." << std::endl;
  prompt << "Press Enter to start the upload (Ctrl-C to stop)..." << std::flush;
  std::string answer;
  if (!g_stop_requested && std::getline(std::cin, answer)) return -1;
  prompt << std::endl;
  if (g_stop_requested) return kExitStopped;
  // Standard input ended before an Enter: nobody is there to power the unit up. Reported as the
  // window's errors are, so that the refusal says it.
  form.ShowError("standard input ended before Enter was pressed; leave out --wait to start at once");
  return kExitUsage;
}

}  // namespace

int RunUploadCommand(const UploadOptions& o) {
  ScriptOutput out(o.common.quiet, o.common.json || o.common.events);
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
  if (!ChooseLine(o.port, o.simulate, false, o.sim_pacing, line, o.sim_block_write_ms, o.sim_adapter_latency_ms,
                  "sim1", {o.sim_relink_after_block, o.sim_relink_gap}, o.sim_adapter_refuses_low_latency)) {
    return kExitUsage;
  }
  const PortChoice& port = line.port;
  const std::string input = AbsolutePath(o.input);
  const std::unique_ptr<CommDriver> line_driver = MakeLineDriver(line);
  CommDriver& driver = *line_driver;
  RecordSetup record = CommandLineRecordSetup();
  SetRecordPort(record, o.port, port, o.simulate);
  record.baud = o.baud;
  record.kind = "main";
  record.input = input;
  RunReport report(o.common, record, out);
  if (!report.Open()) return kExitUsage;
  if (const std::string refusal = UnitSerialRefusal(o.common, report.setup()); !refusal.empty()) {
    return report.Refuse(refusal);
  }
  // A block file that would be refused once chosen is refused before the port is opened.
  if (const std::string refusal = BlockFileInputRefusal(input); !refusal.empty()) return report.Refuse(refusal);
  // Released images only, where the line asks for it: the signature is checked before the port opens.
  if (const std::string refusal = SignatureRefusal(o.common, input, report.setup()); !refusal.empty()) {
    return report.Refuse(refusal);
  }
  // A unit flashed with this image before is flashed again only when the operator says so.
  if (const std::string refusal = ReflashRefusal(o.common, report.setup(), std::cin,
                                                 o.common.quiet || o.common.json || o.common.events ? std::cerr
                                                                                                   : std::cout);
      !refusal.empty()) {
    return report.Refuse(refusal);
  }
  const OutputDirChoice output = ChooseOutputDirFor(input, o.common);
  if (!output.error.empty()) return report.Refuse(output.error);
  ScriptedRun run(driver, o.common, out, report);
  TForm1& form = run.form;

  // "&Software Upload": the port states open the port and report it.
  if (const int status = run.OpenPort(port.number, o.baud, &TForm1::Btn2UploadClick,
                                      [](const TForm1& f) { return f.ReadyForInput(); });
      status >= 0) {
    return status;
  }
  std::string latency_setting;
  if (const std::string note = SlowAdapterNote(RefusedAdapterLatencyMs(line, driver, latency_setting), o.baud,
                                               o.common.fast_transfer, latency_setting);
      !note.empty()) {
    std::cerr << note << std::endl;
  }

  // "Choose File": the conversion states run back to back (no unit is waiting yet). A refused
  // file is an input error, a file that could not be written a failed run (the outcome says
  // which); a conversion that did not get to "Start Upload" is an input error.
  form.v.OutputDir = output.dir;
  if (const std::string line = OutputDirLine(output); !line.empty()) std::cout << line << std::endl;
  // A signed input is converted from the very bytes that were checked: the conversion's reads
  // give their digest.
  std::optional<InputDigest> converted;
  if (report.setup().signature_checked) converted.emplace(input);
  run.session.op.ChooseFile(input);
  run.session.op.StepUntilIdle();
  if (form.v.Outcome.ended()) return run.Finish(ExitStatusFor(form.v.Outcome));
  if (!form.ReadyToStart()) return run.Finish(kExitUsage);
  if (converted) {
    std::string changed;
    try {
      changed = ChangedSinceCheckedRefusal(report.setup(), converted->Digest());
    } catch (const FileError& e) {
      changed = e.what();
    }
    converted.reset();
    if (!changed.empty()) {
      form.ShowError(changed);
      return run.Finish(kExitUsage);
    }
  }

  if (o.wait) {
    if (const int status = WaitForEnter(out, form); status >= 0) return run.Finish(status);
  }
  // "Start &Upload": the operator powers the unit up now.
  return run.RunUnit(&TForm1::BtnStartRunClick);
}

}  // namespace tvu
