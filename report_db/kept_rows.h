#pragma once
// The rows a report over the records table keeps, as a subquery with its parameters: the rows the
// report over files would read as records, under the same filters (--since, --until, --port,
// --host, --unit-serial), with the fields the figures need named short (h, p, r, v, rs, b, s, t,
// lt, d, sha, inp, serial; seq and started as they are).
#include <string>
#include <vector>

#include "report/report_records.h"

namespace tvu::report {

struct KeptRows {
  std::string sql;                  // "(SELECT ... FROM tvuflash_records WHERE ...)"
  std::vector<std::string> params;  // $1, $2, ... of `sql`

  // Adds a parameter; its placeholder.
  std::string Param(std::string value);
};

KeptRows KeptRowsOf(const RecordFilter& filter);

}  // namespace tvu::report
