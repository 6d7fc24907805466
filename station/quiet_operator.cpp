#include "station/quiet_operator.h"

#include "cli/operator_session.h"

namespace tvu {

QuietOperator::QuietOperator(CommDriver& driver, const CommonOptions& common)
    : form(CommandLineFormSetup(driver, clock, common)) {}

}  // namespace tvu
