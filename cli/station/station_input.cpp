#include "cli/station/station_input.h"

#include "cli/null_comm_driver.h"
#include "cli/operator_session.h"
#include "cli/station/quiet_operator.h"
#include "image/block_file_check.h"

namespace tvu {

StationInput PrepareStationInput(const std::string& input, const CommonOptions& common, int baud) {
  StationInput result;
  // The window's file chooser makes its own directory the current one as the form is made: a
  // relative name is resolved first.
  const std::string path = AbsolutePath(input);
  NullCommDriver driver;
  QuietOperator q(driver, common);
  std::string first_error;
  q.form.ShowError = [&first_error](const std::string& m) {
    if (first_error.empty()) first_error = m;
  };
  q.form.FormActivate();
  // The main panel as "&Software Upload" shows it, without opening a port.
  q.form.v.MainUpload = true;
  q.form.v.UploadBaud = static_cast<std::uint16_t>(baud);
  q.form.Serial1->SetBaudrate(q.form.v.UploadBaud);
  q.form.ui.OpeningBox.visible = false;
  q.form.ui.MainBox.visible = true;
  q.op.ChooseFile(path);
  q.op.StepUntilIdle();
  const bool ready = q.form.ReadyToStart() && first_error.empty();
  if (ready) {
    result.block_file = AbsolutePath(q.form.v.BlockFileName.str());
    result.blocks = q.form.v.BlockTotal;
    result.checksum = InspectBlockFile(result.block_file).trailer;
  } else {
    result.error = !first_error.empty() ? first_error : input + ": " + q.form.ui.Label12.caption;
  }
  q.op.Shutdown();
  return result;
}

}  // namespace tvu
