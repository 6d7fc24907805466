// tvuflash info: what an upload block file holds, whether it would be offered for upload, and
// how long an upload of it takes.
#include <exception>
#include <iostream>

#include "base/byte_file.h"
#include "cli/commands.h"
#include "cli/input_check.h"
#include "image/block_file.h"
#include "image/block_file_check.h"
#include "image/upload_time.h"

namespace tvu {

int RunInfoCommand(const std::string& path) {
  if (const std::string problem = InputFileProblem(path); !problem.empty()) {
    std::cerr << "error: " << path << ": " << problem << std::endl;
    return kExitUsage;
  }
  try {
    const BlockFileReport report = InspectBlockFile(path);
    std::cout << DescribeBlockFile(path, report);
    std::cout << "Upload time at 38400 baud:" << UploadTimeText(report.blocks, 38400) << "\n";
    std::cout << "Upload time at 57600 baud:" << UploadTimeText(report.blocks, 57600) << "\n";
    if (!report.sound) {
      std::cerr << "error: " << BlockFileRefusal(path, report) << std::endl;
      return kExitUsage;
    }
    if (report.blocks == 0) {  // an upload would erase the unit and give it nothing
      std::cerr << "error: " << NothingToUploadText(path) << std::endl;
      return kExitUsage;
    }
    return kExitOk;
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << std::endl;
    return kExitUsage;
  }
}

}  // namespace tvu
