// tvuflash info: what an upload block file holds, whether it would be offered for upload, and
// how long an upload of it takes.
#include <exception>
#include <iostream>

#include "base/byte_file.h"
#include "cli/commands.h"
#include "cli/input_check.h"
#include "cli/run_report.h"
#include "cli/script_output.h"
#include "cli/signature_rule.h"
#include "record/json_text.h"
#include "record/sha256.h"
#include "image/block_file.h"
#include "image/block_file_check.h"
#include "engine/transfer_time.h"
#include "image/upload_time.h"
#include "cli/operator_session.h"

namespace tvu {

int RunInfoCommand(const std::string& path, const CommonOptions& common) {
  ScriptOutput out(common.quiet, common.json);
  if (const std::string problem = InputFileProblem(path); !problem.empty()) {
    std::cerr << "error: " << path << ": " << problem << std::endl;
    return kExitUsage;
  }
  try {
    const auto started = std::chrono::system_clock::now();
    const BlockFileReport report = InspectBlockFile(path);
    std::cout << DescribeBlockFile(path, report);
    RecordSetup record = CommandLineRecordSetup();
    const SignatureInfo signature = DescribeSignature(common, AbsolutePath(path), record);
    std::cout << signature.line << "\n";
    // Times only for a file that would be uploaded: the "blocks" of another file are its length / 135.
    if (report.sound) {
      std::cout << "Upload time at 38400 baud:" << UploadTimeText(report.blocks, 38400) << "\n";
      std::cout << "Upload time at 57600 baud:" << UploadTimeText(report.blocks, 57600) << "\n";
      std::cout << ExpectedTimeLine(static_cast<std::int32_t>(report.blocks), {38400, 57600}) << "\n";
    }
    // Whether the window would offer the file for upload.
    RunOutcome result;
    result.blocks_total = static_cast<std::int32_t>(report.blocks);
    result.file_checksum = report.trailer;
    if (!report.sound) {
      result.end = RunEnd::Refused;
      result.message = BlockFileRefusal(path, report);
    } else if (!signature.refusal.empty()) {
      result.end = RunEnd::Refused;
      result.message = signature.refusal;
    } else if (report.blocks == 0) {  // an upload would erase the unit and give it nothing
      result.end = RunEnd::Refused;
      result.message = NothingToUploadText(path);
    } else {
      result.end = RunEnd::Completed;
      result.message = "Sound block file of " + std::to_string(report.blocks) + " blocks";
    }
    if (common.json) {
      record.kind = "main";
      record.input = AbsolutePath(path);
      record.input_sha256 = FileSha256(path);
      out.result() << JsonText(RunRecord(record, result, RecordTimes{started, std::chrono::system_clock::now()}))
                   << std::endl;
    } else if (common.quiet && result.succeeded()) {
      out.result() << result.message << std::endl;
    }
    if (!result.succeeded()) {
      std::cerr << "error: " << result.message << std::endl;
      return kExitUsage;
    }
    return kExitOk;
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << std::endl;
    return kExitUsage;
  }
}

}  // namespace tvu
