// tvuflash check: asks a running unit's application for its software version and flash checksum
// and compares the checksum with the file's, writing nothing into the unit's flash.
#include <iostream>

#include "app/tform1.h"
#include "base/byte_file.h"
#include "base/file_error.h"
#include "cli/block_file_input.h"
#include "cli/commands.h"
#include "cli/event_loop.h"
#include "cli/input_check.h"
#include "cli/line_choice.h"
#include "cli/operator_session.h"
#include "cli/output_dir.h"
#include "cli/port_problem_report.h"
#include "cli/run_exit_status.h"
#include "cli/run_report.h"
#include "cli/script_output.h"
#include "cli/unit_serial_option.h"
#include "cli/virtual_line.h"
#include "engine/convert_input.h"
#include "link/unit_query.h"
#include "link/unit_replies.h"
#include "image/block_file_check.h"

namespace tvu {
namespace {

// The block file's bytes for the virtual unit; empty when it cannot be read (the unit then holds
// no firmware and the check says the checksums differ).
std::vector<std::uint8_t> BlockFileBytes(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  try {
    ByteFile f;
    f.Assign(path);
    f.Reset();
    bytes.resize(static_cast<std::size_t>(f.Size()));
    f.Read(bytes.data(), bytes.size());
    f.Close();
  } catch (const FileError& e) {
    std::cerr << "error: " << e.what() << std::endl;
    bytes.clear();
  }
  return bytes;
}

}  // namespace

int RunCheckCommand(const UnitCheckOptions& o) {
  ScriptOutput out(o.common.quiet, o.common.json || o.common.events);
  InstallStopHandler();
  if (const std::string problem = InputFileProblem(o.input); !problem.empty()) {
    std::cerr << "error: " << o.input << ": " << problem << std::endl;
    return kExitUsage;
  }
  LineChoice line;
  if (!ChooseLine(o.port, o.simulate, false, true, line)) return kExitUsage;
  const std::string input = AbsolutePath(o.input);
  const std::unique_ptr<CommDriver> line_driver = MakeLineDriver(line);
  CommDriver& driver = *line_driver;
  RecordSetup record = CommandLineRecordSetup();
  SetRecordPort(record, o.port, line.port, o.simulate);
  record.baud = 9600;  // the application's speed
  record.kind = "check";
  record.input = input;
  RunReport report(o.common, record, out);
  if (!report.Open()) return kExitUsage;
  if (const std::string refusal = UnitSerialRefusal(o.common, report.setup()); !refusal.empty()) {
    return report.Refuse(refusal);
  }
  if (const std::string refusal = BlockFileInputRefusal(input); !refusal.empty()) return report.Refuse(refusal);
  // The conversion's files go where an upload's would (never into the package's folders).
  const OutputDirChoice output = ChooseOutputDirFor(input, o.common);
  if (!output.error.empty()) return report.Refuse(output.error);
  OperatorSession session(driver, o.common, out.terminal());
  TForm1& form = session.form;
  ScriptedOperator& op = session.op;
  // The conversion only gives the file's checksum: nothing is uploaded.
  session.printer.SetUploadSizeShown(UploadSizeShown::Nothing);
  form.ctx->events = &session.printer.events();
  if (EventStream* events = report.events(); events != nullptr) {
    events->SetNext(&session.printer.events());
    form.ctx->events = events;
  }
  RunOutcome result;
  auto finish = [&](int status, const RunOutcome& outcome) {
    const int ended = session.Finish(status);
    const std::string& error = session.op.last_error();
    if (!error.empty()) report.ErrorPrinted(error);
    return report.Finish(outcome, ended, error.empty() ? session.form.v.Outcome.message : error);
  };
  if (!session.Start(o.common.capture)) return finish(kExitUsage, form.v.Outcome);
  form.ChoosePort(line.port.number);

  // The port opens as for an upload and reports the same way when it does not.
  if (!op.Click(&TForm1::Btn2UploadClick)) return finish(kExitUsage, form.v.Outcome);
  if (!op.RunTimerUntilIdle()) return finish(kExitStopped, form.v.Outcome);
  if (form.v.Outcome.ended()) {
    session.printer.Finish();
    ReportPortProblem(form.v.Outcome, driver, std::cerr);
    return finish(ExitStatusFor(form.v.Outcome), form.v.Outcome);
  }
  if (!form.ReadyForInput()) return finish(kExitRunFailed, form.v.Outcome);
  // The file is converted as for an upload, its lines shown as the window shows them: its block
  // file's trailer is the checksum the unit's flash has when it holds this firmware.
  if (const std::string text = OutputDirLine(output); !text.empty()) std::cout << text << std::endl;
  const ConversionResult conversion =
      ConvertInput(input, form.v.UploadBaud, form.FastTransfer(), output.dir,
                   ConversionView{&session.printer, [&session] { session.printer.Flush(); }});
  if (!conversion.ready()) {
    // Reported as the window reports a file it cannot use.
    form.ShowError(conversion.message);
    RunOutcome refused;
    refused.end = conversion.end;
    refused.message = conversion.message;
    return finish(ExitStatusFor(refused), refused);
  }
  result.blocks_total = conversion.blocks;
  result.file_checksum = conversion.checksum;
  if (o.simulate) {
    // The virtual unit stands for one an earlier upload of this file left running its application.
    const int written = RunUnitFlashedWith(line.unit, BlockFileBytes(conversion.block_file));
    std::cout << "Virtual unit sim1 flashed earlier with this file (" << written << " blocks), its application running"
              << std::endl;
  }

  report.Started();
  std::cout << "Asking the unit's application at 9600 baud for its version and flash checksum ..." << std::endl;
  form.Serial1->SetBaudrate(9600);
  UnitQuery query(*form.ctx);
  RunTicks(std::chrono::milliseconds(50), [&] {
    if (g_stop_requested) return false;
    ProcessPendingEvents();
    return query.Step();
  });
  if (g_stop_requested) return finish(kExitStopped, result);
  result.unit_software = query.version();
  result.unit_checksum = query.checksum();
  if (!query.answered()) {
    result.end = RunEnd::TimedOut;
    result.waited_for = query.waited_for();
    result.waiting_for = query.waiting_for();
    result.message = "No answer from the unit's application to " +
                     std::string(query.waited_for() == Wait::Checksum ? "FCS?" : "SWR?") +
                     " at 9600 baud: is the unit on and running its application?";
  } else {
    std::cout << "Unit software version: " << result.unit_software << std::endl;
    std::cout << "Unit memory checksum: " << result.unit_checksum << std::endl;
    std::cout << "File checksum: " << result.file_checksum << std::endl;
    if (SameChecksum(result.unit_checksum, result.file_checksum)) {
      result.end = RunEnd::ChecksumsMatch;
      result.message = "Checksums match: the unit holds this file's firmware";
    } else {
      result.end = RunEnd::ChecksumsDifferent;
      result.message = "Checksums different: the unit holds other firmware (unit " + result.unit_checksum +
                       ", file " + result.file_checksum + ")";
    }
  }
  return finish(ExitStatusFor(result), result);
}

}  // namespace tvu
