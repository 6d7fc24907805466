#include "cli/operator_session.h"

#include <filesystem>
#include <iostream>

#include "base/utf8_path.h"
#include "engine/stopped_run.h"

namespace tvu {

std::string AbsolutePath(const std::string& path) {
  return path.empty() ? std::string() : Utf8String(std::filesystem::absolute(Utf8Path(path)));
}

Form1Setup CommandLineFormSetup(CommDriver& driver, Clock& clock, const CommonOptions& common) {
  Form1Setup setup = CommandLineFormSetup(common);
  setup.driver = &driver;
  setup.clock = &clock;
  return setup;
}

Form1Setup CommandLineFormSetup(const CommonOptions& common) {
  Form1Setup setup;
  setup.program_path = common.program_path;
  setup.data_dir_override = AbsolutePath(common.data_dir);
  setup.remember_port = common.remember_port;
  setup.fast_transfer = common.fast_transfer;
  setup.port_name = common.port_name;
  setup.limits = common.limits;
  return setup;
}

OperatorSession::OperatorSession(CommDriver& driver, const CommonOptions& common, bool terminal)
    : form(CommandLineFormSetup(driver, clock, common)), printer(std::cout, terminal), op(form, printer) {
  form.AttachDisplay(&printer);
  // -v: the capture log's lines as they are made, whether or not Capture.txt is written.
  if (common.verbose) form.capture->trace = [](const std::string& line) { std::cerr << line << std::endl; };
}

bool OperatorSession::Start(bool capture) {
  form.FormActivate();
  if (!capture) return true;
  if (!op.Click(&TForm1::BtnCaptureFileClick)) return false;
  std::cout << "Capture log: " << form.v.DataDir << "Capture.txt" << std::endl;
  return true;
}

int OperatorSession::Finish(int status) {
  // A stopped run is given its end here, while its state still says what the stop left the
  // unit with.
  if (g_stop_requested && !form.v.Outcome.ended()) form.v.Outcome = StoppedOutcome(form.v, clock.TimeOfDay());
  if (g_stop_requested && form.FlashBeingWritten()) {
    // The unit's flash was being erased or written: say where it stopped and what it means.
    printer.Finish();
    std::cerr << "stopped at block " << form.v.BlockNumber << " of " << form.v.BlockTotal
              << "; the unit has no working firmware; run the upload again" << std::endl;
  }
  op.Shutdown();
  return g_stop_requested ? kExitStopped : status;
}

}  // namespace tvu
