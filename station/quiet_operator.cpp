/*
 * Drives a TForm1 with no one at the window: its callbacks are replaced, handlers are clicked
 * through the form's Guarded, and the modal chooser is answered with a path stored beforehand.
 * Shutdown abandons the run before it closes files, form and port.
 */
#include "station/quiet_operator.h"

#include "app/typed_choice.h"
#include "engine/run_files.h"

namespace tvu {
namespace {

Form1Setup WithDriver(Form1Setup setup, CommDriver& driver, Clock& clock) {
  setup.driver = &driver;
  setup.clock = &clock;
  return setup;
}

}  // namespace

PortOperator::PortOperator(TForm1& form, std::function<void()> process_messages) : form_(form) {
  // The station names its block file in full: the window's remembered directory stays as it is.
  form_.Form2->RememberDirectory = false;
  form_.ProcessMessages = std::move(process_messages);
  // Called while ChooseFile's click runs, so the path must be stored first. It holds `this`: the
  // operator must stay at its address.
  form_.ShowForm2Modal = [this] { AnswerChooser(form_, pending_choice_); };
  form_.ShowHelp = [](int) {};
  form_.CloseWindow = [] {};
}

bool PortOperator::Click(void (TForm1::*handler)()) {
  return form_.Guarded([&] { (form_.*handler)(); });
}

void PortOperator::ChooseFile(const std::string& path) {
  pending_choice_ = path;
  Click(&TForm1::BtnChooseFileClick);
}

std::vector<std::string> PortOperator::Shutdown() {
  form_.AbandonRun(RunEnd::None);
  std::vector<std::string> errors = CloseRunFiles(form_.v, RunFilesEnd::RunEnded);
  form_.Guarded([this] { form_.BtnCloseClick(); });
  form_.Serial1->SetOpen(false);
  return errors;
}

// Members are built as declared: clock before the form whose setup points to it, form before op.
QuietOperator::QuietOperator(CommDriver& driver, Form1Setup form_setup, std::function<void()> process_messages)
    : form(WithDriver(std::move(form_setup), driver, clock)), op(form, std::move(process_messages)) {}

}  // namespace tvu
