/*
 * Makes the record one line, then leaves writing to the platform's AppendLine.
 */
#include "record/record_file.h"

#include "record/json_text.h"

namespace tvu {

void RecordFile::Append(const nlohmann::ordered_json& record) { AppendLine(JsonText(record)); }

}  // namespace tvu
