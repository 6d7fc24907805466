/*
 * Tells a database address from a file name by its leading lower-case scheme.
 */
#include "report_db/database_figures.h"

namespace tvu::report {

bool IsDatabaseAddress(const std::string& argument) {
  return argument.rfind("postgresql://", 0) == 0 || argument.rfind("postgres://", 0) == 0;
}

}  // namespace tvu::report
