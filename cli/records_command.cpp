#include "cli/records_command.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "base/utf8_path.h"
#include "cli/run_exit_status.h"
#include "forward/record_forwarder.h"
#include "forward/record_sink.h"

namespace tvu {

int RunRecordsPush(const RecordsPushOptions& o) {
  ForwardTarget target;
  std::unique_ptr<RecordSink> sink;
  try {
    target = ParseForwardTarget(o.to);
    sink = MakeRecordSink(target);
  } catch (const std::invalid_argument& e) {
    std::cerr << "error: " << e.what() << std::endl;
    return kExitUsage;
  }
  int status = kExitOk;
  for (const std::string& file : o.files) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(Utf8Path(file), ec)) {
      std::cerr << "error: " << file << ": not a record file" << std::endl;
      return kExitUsage;
    }
    const std::string path = Utf8String(std::filesystem::absolute(Utf8Path(file)));
    PushOutcome out;
    try {
      out = PushRecordFile(path, target, *sink);
    } catch (const std::exception& e) {
      std::cerr << "error: " << e.what() << std::endl;
      return kExitUsage;
    }
    std::cout << file << ": " << out.delivered << (out.delivered == 1 ? " record" : " records") << " sent to "
              << target.url;
    if (out.waiting > 0) {
      std::cout << ", " << out.waiting << " still waiting (" << out.error << ")";
      status = kExitRunFailed;
    }
    std::cout << std::endl;
  }
  return status;
}

}  // namespace tvu
