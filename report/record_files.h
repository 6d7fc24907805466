#pragma once
// Reading record files for a report: one JSON object per line, as the programs append them for
// every unit. Lines that are not records (a note someone added, a line cut by a full disk) are
// counted and named with their file and line number, never fatal; so are records whose numbers
// or times are out of their range.
#include <atomic>
#include <string>
#include <vector>

#include "report/record_input.h"
#include "report/record_summary.h"
#include "report/report_records.h"

namespace tvu::report {

// Reads the files ("-" is standard input; see record_input.h for what is refused) and keeps what
// the filter keeps. Throws FileError for a file that cannot be read, ReadingStopped once `stop`
// is set.
RecordSummary ReadRecordFiles(const std::vector<std::string>& paths, const RecordFilter& filter,
                              const std::atomic<bool>* stop = nullptr);

}  // namespace tvu::report
