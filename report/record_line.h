#pragma once
// One line of a record file read into what a report needs of it. Only the record's own top-level
// fields are taken, as events of the JSON reader: nothing else of the line is kept (a hook's
// result or a note's "started" inside a nested value is no field of the record). A key given twice
// counts with its last value, as a JSON object holds it.
#include <string>
#include <string_view>

#include "report/report_records.h"

namespace tvu::report {

// Why the line is no unit's record ("not JSON", "no result", ...); empty when it is one, and `r`
// then holds it.
std::string ReadRecordLine(std::string_view line, UnitRecord& r);

}  // namespace tvu::report
