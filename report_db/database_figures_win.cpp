// The Windows build carries no PostgreSQL client library (none is packaged for the cross build).
#include <stdexcept>

#include "report_db/database_figures.h"

namespace tvu::report {

Figures ComputeDatabaseFigures(const std::string&, const RecordFilter&) {
  throw std::runtime_error(
      "the Windows build has no PostgreSQL client: run the report over the database on a Linux machine, "
      "or over record files");
}

}  // namespace tvu::report
