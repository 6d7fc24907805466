// tvuflash convert: converts a file as the window does, showing the window's lines, without a port.
#include <iostream>

#include "base/byte_file.h"
#include "cli/commands.h"
#include "cli/output_dir.h"
#include "cli/operator_session.h"
#include "cli/window_printer.h"
#include "engine/convert_input.h"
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
  RecordSetup record = CommandLineRecordSetup();
  record.baud = o.baud;
  record.kind = "main";
  record.input = input;
  const auto started = std::chrono::system_clock::now();
  if (const std::string line = OutputDirLine(output); !line.empty()) std::cout << line << std::endl;
  // The main panel's lines as the window shows them while it converts.
  WindowPrinter printer(std::cout, false);
  printer.PanelShown(Panel::Main);
  printer.SetUploadSizeShown(UploadSizeShown::Count);  // the expected times follow
  const ConversionResult conversion = ConvertInput(input, static_cast<unsigned>(o.baud), o.common.fast_transfer, output.dir,
                                                   ConversionView{&printer, [&printer] { printer.Flush(); }});
  printer.Finish();
  const bool ready = conversion.ready();
  if (!ready) std::cerr << "error: " << conversion.message << std::endl;
  // After the block count, the time this program's transfer takes, without and with --fast.
  if (ready) std::cout << ExpectedTimeLine(conversion.blocks, {static_cast<unsigned>(o.baud)}) << std::endl;
  // The result, for --json: the conversion's checksum and blocks, how it ended.
  RunOutcome result;
  result.end = conversion.end;
  if (ready) {
    result.blocks_total = conversion.blocks;
    result.file_checksum = conversion.checksum;
    result.message = "Block file: " + conversion.block_file;
  } else {
    result.message = conversion.message;
  }
  if (o.common.json) {
    if (FileExists(input)) record.input_sha256 = FileSha256(input);
    out.result() << JsonText(RunRecord(record, result, RecordTimes{started, std::chrono::system_clock::now()})) << std::endl;
  }
  // A refused input is an input error; an output that could not be written fails (1).
  if (!ready) return ExitStatusFor(result);
  if (!o.common.json) out.result() << "Block file: " << conversion.block_file << std::endl;
  return kExitOk;
}

}  // namespace tvu
