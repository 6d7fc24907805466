// tvuflash convert: prepares and converts a file exactly as the window does, without a unit.
#include <iostream>

#include "base/byte_file.h"
#include "cli/commands.h"
#include "cli/null_comm_driver.h"
#include "cli/output_dir.h"
#include "cli/operator_session.h"
#include "cli/input_check.h"
#include "cli/run_exit_status.h"
#include "cli/run_report.h"
#include "cli/script_output.h"
#include "engine/transfer_time.h"
#include "record/json_text.h"
#include "record/sha256.h"

namespace tvu {

int RunConvertCommand(const ConvertOptions& o) {
  ScriptOutput out(o.common.quiet, o.common.json);
  if (const std::string problem = InputFileProblem(o.input); !problem.empty()) {
    std::cerr << "error: " << o.input << ": " << problem << std::endl;
    return kExitUsage;
  }
  if (o.baud != 38400 && o.baud != 57600) {
    std::cerr << "error: --baud must be 38400 or 57600" << std::endl;
    return kExitUsage;
  }
  const std::string input = AbsolutePath(o.input);
  const OutputDirChoice output = ChooseOutputDirFor(input, o.common);
  if (!output.error.empty()) {
    std::cerr << "error: " << output.error << std::endl;
    return kExitUsage;
  }
  NullCommDriver driver;
  RecordSetup record = CommandLineRecordSetup();
  record.baud = o.baud;
  record.kind = "main";
  record.input = input;
  const auto started = std::chrono::system_clock::now();
  OperatorSession session(driver, o.common, false);
  TForm1& form = session.form;
  session.Start(false);
  // The main panel as "&Software Upload" shows it, without opening a port: the rate the operator
  // chose sets the estimate.
  form.ShowMainPanelWithoutPort(static_cast<std::uint16_t>(o.baud));
  form.v.OutputDir = output.dir;
  if (const std::string line = OutputDirLine(output); !line.empty()) std::cout << line << std::endl;
  session.op.ChooseFile(input);
  session.op.StepUntilIdle();
  const bool ready = form.ReadyToStart() && session.op.errors_reported() == 0;
  // After the form's estimate, the time this program's transfer takes, without and with --fast.
  if (ready) std::cout << ExpectedTimeLine(form.v.BlockTotal, {static_cast<unsigned>(o.baud)}) << std::endl;
  // A refused input is an input error; an output that could not be written fails (1).
  const int status = form.v.Outcome.ended() ? ExitStatusFor(form.v.Outcome) : kExitUsage;
  session.Finish(kExitOk);
  // The result, for --json: the conversion's checksum and blocks, how it ended.
  RunOutcome result = form.v.Outcome;
  if (ready) {
    result.end = RunEnd::Completed;
    result.blocks_total = form.v.BlockTotal;
    result.file_checksum = form.v.LastReply.str();
    result.message = "Block file: " + form.v.BlockFileName.str();
  } else {
    if (!result.ended()) result.end = RunEnd::Error;
    if (result.message.empty()) result.message = session.op.errors_reported() > 0 ? session.op.last_error() : form.v.Outcome.message;
  }
  if (o.common.json) {
    if (FileExists(input)) record.input_sha256 = FileSha256(input);
    out.result() << JsonText(RunRecord(record, result, RecordTimes{started, std::chrono::system_clock::now()})) << std::endl;
  }
  if (!ready) {
    if (session.op.errors_reported() == 0) {
      std::cerr << "error: " << o.input << ": " << form.v.Outcome.message << std::endl;
    }
    return status == kExitOk ? kExitUsage : status;
  }
  if (!o.common.json) out.result() << "Block file: " << form.v.BlockFileName.str() << std::endl;
  return kExitOk;
}

}  // namespace tvu
