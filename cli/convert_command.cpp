// tvuflash convert: prepares and converts a file exactly as the window does, without a unit.
#include <filesystem>
#include <iostream>

#include "app/tform1.h"
#include "base/byte_file.h"
#include "cli/commands.h"
#include "cli/null_comm_driver.h"
#include "cli/scripted_operator.h"
#include "cli/window_printer.h"

namespace tvu {

int RunConvertCommand(const ConvertOptions& o) {
  if (!FileExists(o.input)) {
    std::cerr << "error: " << o.input << ": no such file" << std::endl;
    return kExitUsage;
  }
  NullCommDriver driver;
  SystemClock clock;
  // The file chooser makes its directory the current one: names given relative to where the
  // command was started are resolved first.
  const std::string input = std::filesystem::absolute(o.input).string();
  const std::string data_dir =
      o.common.data_dir.empty() ? std::string() : std::filesystem::absolute(o.common.data_dir).string();
  Form1Setup setup;
  setup.driver = &driver;
  setup.clock = &clock;
  setup.program_path = o.common.program_path;
  setup.data_dir_override = data_dir;
  TForm1 form(setup);
  WindowPrinter printer(std::cout, false);
  ScriptedOperator op(form, printer);

  form.FormActivate();
  printer.Prime(form.ui);
  // The rate the operator chose sets the estimate; no port is opened for a conversion.
  form.v.UploadBaud = static_cast<std::uint16_t>(o.baud);
  form.Serial1->SetBaudrate(form.v.UploadBaud);
  form.v.MainUpload = true;
  form.ui.OpeningBox.visible = false;
  form.ui.MainBox.visible = true;
  form.ui.MainBox.caption = "Main Software Upload";
  op.ChooseFile(input);
  op.StepUntilIdle();
  const bool ready = form.ui.RunBox.visible && form.ui.BtnStartRun.visible && op.errors_reported() == 0;
  op.Shutdown();
  if (!ready) {
    if (op.errors_reported() == 0) std::cerr << "error: " << o.input << ": " << form.ui.Label12.caption << std::endl;
    return kExitUsage;
  }
  std::cout << "Block file: " << form.v.BlockFileName.str() << std::endl;
  return kExitOk;
}

}  // namespace tvu
