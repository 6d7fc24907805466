/*
 * Builds the form of a station port from the common options, with its own clock and the caller's
 * driver.
 */
#include "cli/station/quiet_operator.h"

#include "cli/operator_session.h"

namespace tvu {

Form1Setup QuietOperator::Setup(CommDriver& driver, Clock& clock, const CommonOptions& common) {
  Form1Setup setup;
  // Driver and clock are passed as pointers, not copies, so both must stay alive while the form
  // uses them.
  setup.driver = &driver;
  setup.clock = &clock;
  setup.program_path = common.program_path;
  setup.data_dir_override = AbsolutePath(common.data_dir);
  setup.remember_port = common.remember_port;
  setup.limits = common.limits;
  setup.fast_transfer = common.fast_transfer;
  setup.port_name = common.port_name;
  return setup;
}

QuietOperator::QuietOperator(CommDriver& driver, const CommonOptions& common)
    : form(Setup(driver, clock, common)) {}

}  // namespace tvu
