#include "record/record_file.h"

namespace tvu {

bool RecordFile::NamesStandardOutput(const std::string& path) { return path == "-" || path == "/dev/stdout"; }

void RecordFile::Append(const nlohmann::ordered_json& record) {
  // dump() escapes control characters, so the line holds no line end of its own; texts that
  // are not valid UTF-8 (a garbled unit reply) are replaced rather than refused.
  AppendLine(record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

}  // namespace tvu
