#pragma once
// `tvuflash report postgresql://...`: the figures of the records table the stations forward to,
// with the same filters and the same numbers as the report over the same records as files. The
// server does the counting (grouping, medians, the cable check over each port's units in order);
// only the small results come back.
#include <string>

#include "report/report_figures.h"
#include "report/report_records.h"

namespace tvu::report {

// A report's argument that names a database rather than a file.
bool IsDatabaseAddress(const std::string& argument);

// Throws std::runtime_error when the database cannot be read (no server, no table, a table of
// another schema version), std::invalid_argument for an address that holds a password.
Figures ComputeDatabaseFigures(const std::string& address, const RecordFilter& filter);

}  // namespace tvu::report
