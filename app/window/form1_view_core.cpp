#include "app/window/form1_view_core.h"

#include <map>
#include <optional>

#include "base/hex_text.h"
#include "engine/line_back.h"

namespace tvu {

Form1Handler Form1HandlerFor(const std::string& button) {
  static const std::map<std::string, Form1Handler> handlers = {
      {"Btn2Upload", &TForm1::Btn2UploadClick},
      {"BtnBoot", &TForm1::BtnBootClick},
      {"BtnCable", &TForm1::BtnCableClick},
      {"BtnChooseFile", &TForm1::BtnChooseFileClick},
      {"BtnStartRun", &TForm1::BtnStartRunClick},
      {"BtnGoOn", &TForm1::BtnGoOnClick},
      {"BtnRepeatUpload", &TForm1::BtnRepeatUploadClick},
      {"BtnBackToStart", &TForm1::BtnBackToStartClick},
      {"BtnCaptureFile", &TForm1::BtnCaptureFileClick},
      {"BtnHelp", &TForm1::BtnHelpClick},
      {"BtnClose", &TForm1::BtnCloseClick},
  };
  const auto it = handlers.find(button);
  return it == handlers.end() ? nullptr : it->second;
}

Form1ViewCore::Form1ViewCore(TForm1& form, Form1ViewHooks hooks, std::string arrow)
    : form_(form), hooks_(std::move(hooks)), arrow_(std::move(arrow)) {
  form_.ShowError = hooks_.show_error;
  form_.ShowWarning = hooks_.show_warning;
  form_.AskYesNo = hooks_.ask_yes_no;
  form_.ShowForm2Modal = [this] {
    if (hooks_.show_file_chooser) hooks_.show_file_chooser();
    RefuseChosenInput();
  };
  form_.ShowHelp = hooks_.show_help;
  form_.CloseWindow = [this] {
    close_requested_ = true;
    if (!in_close_event_ && hooks_.close) hooks_.close();
  };
  form_.ProcessMessages = hooks_.process_messages;

  // Below Label11, up to the Help button: where the capture log goes while capture is on.
  capture_where_.name = kCaptureWhere;
  capture_where_.place = {243, 505, 283, 13};
  capture_where_.font.height_px = 12;
  capture_where_.font.color = kBlue;
  capture_where_.visible = false;

  // Right of the port box: the device the selected number opens.
  port_device_.name = kPortDevice;
  port_device_.parent = form_.ui.OpeningBox.name;
  port_device_.place = {343, 141, 228, 16};
  port_device_.font.height_px = 12;
  port_device_.font.color = kBlue;
  port_device_.visible = false;

  // Under the upload panel's first line: the file that goes out.
  upload_file_.name = kUploadFile;
  upload_file_.parent = form_.ui.RunBox.name;
  upload_file_.place = {11, 49, 417, 15};
  upload_file_.font.height_px = 12;
  upload_file_.align = Align::Center;
  upload_file_.visible = false;

  // Right of the gauge while a lost line is waited for (the progress line above says so).
  line_stop_.name = kLineStop;
  line_stop_.parent = form_.ui.RunBox.name;
  line_stop_.place = {345, 141, 84, 29};
  line_stop_.caption = "Stop";
  line_stop_.visible = false;

  // Left of the logo, on every panel: the operator is not writing a real unit.
  virtual_unit_.name = kVirtualUnit;
  virtual_unit_.place = {8, 8, 200, 15};
  virtual_unit_.font.height_px = 12;
  virtual_unit_.font.color = kRed;
  virtual_unit_.visible = false;

  // One line under the buttons, on every panel: the station goes on while its server is away.
  records_waiting_.name = kRecordsWaiting;
  records_waiting_.place = {8, 528, 746, 16};
  records_waiting_.font.height_px = 12;
  records_waiting_.font.color = kRed;
  records_waiting_.visible = false;
  // At the foot of the main panel, under the upload panel: the unit's serial number.
  serial_label_.name = kSerialLabel;
  serial_label_.parent = form_.ui.MainBox.name;
  serial_label_.place = {60, 298, 80, 16};
  serial_label_.caption = "Unit S/N:";
  serial_label_.align = Align::Right;
  serial_label_.visible = false;
  serial_field_.name = kSerialField;
  serial_field_.parent = form_.ui.MainBox.name;
  serial_field_.place = {146, 295, 200, 21};
  serial_field_.visible = false;
}

Form1ViewCore::~Form1ViewCore() {
  form_.ShowError = nullptr;
  form_.ShowWarning = nullptr;
  form_.AskYesNo = nullptr;
  form_.ShowForm2Modal = nullptr;
  form_.ShowHelp = nullptr;
  form_.CloseWindow = nullptr;
  form_.ProcessMessages = nullptr;
}

void Form1ViewCore::BuildViews(Form1ViewBuilder& b) {
  Form1Controls& ui = form_.ui;
  auto button = [&](TButton& control) {
    const Form1Handler handler = Form1HandlerFor(control.name);
    b.Button(control, [this, handler] {
      if (handler != nullptr) Click(handler);
    });
  };

  // In the order of the design, so that later controls lie above earlier ones.
  b.Label(ui.Label5);
  b.Picture(ui.Image1);
  b.Memo(ui.MemoBoot);
  b.Memo(ui.MemoFlshCode);
  b.Memo(ui.MemoConvFlash);
  b.Box(ui.OpeningBox);
  b.Label(ui.Label6);
  b.Label(ui.Label13);
  b.Label(ui.Label3);
  b.Combo(ui.CommPortBox);
  b.Label(ui.Label7);
  b.Box(ui.GroupBox1);
  b.Label(ui.Label9);
  b.Combo(ui.BaudRateBox);
  b.Label(ui.Label22);
  button(ui.Btn2Upload);
  b.Box(ui.GroupBox3);
  b.Label(ui.Label21);
  button(ui.BtnBoot);
  button(ui.BtnCable);
  b.Memo(ui.MemoCable);
  b.Box(ui.MainBox);
  b.Label(ui.Label12);
  b.Label(ui.Label8);
  button(ui.BtnChooseFile);
  b.Label(ui.Label14);
  b.Box(ui.RunBox);
  b.Label(ui.Label15);
  b.Label(ui.Label4);
  b.Label(ui.Label2);
  button(ui.BtnStartRun);
  b.Gauge(ui.Gauge);
  b.Label(ui.Label10);
  b.Box(ui.FactoryBox);
  b.Label(ui.Label19);
  b.Label(ui.Label18);
  b.Memo(ui.FUpHist);
  b.Label(ui.Label1);
  b.Label(ui.LblConvJP3);
  b.Label(ui.Label16);
  button(ui.BtnGoOn);
  button(ui.BtnRepeatUpload);
  button(ui.BtnBackToStart);
  button(ui.BtnCaptureFile);
  b.Label(ui.Label11);
  button(ui.BtnHelp);
  button(ui.BtnClose);
  b.Box(ui.GroupBox2);
  b.Label(ui.Title1);
  b.Label(ui.Title2);

  // The window's own lines, above the design.
  b.Label(capture_where_);
  b.Label(port_device_);
  b.Label(upload_file_);
  b.Button(line_stop_, [this] { StopLineWait(); });
  b.Label(virtual_unit_);
  b.Label(records_waiting_);
  b.Label(serial_label_);
  b.Edit(serial_field_);
}

void Form1ViewCore::Render() {
  if (hooks_.render) hooks_.render();
}

void Form1ViewCore::Activate() {
  activated_ = true;
  form_.Guarded([this] { form_.FormActivate(); });
  Render();
  if (form_.TimerEnabled() && hooks_.start_timer) hooks_.start_timer();
  if (on_activated) on_activated();
  Render();
}

void Form1ViewCore::Click(Form1Handler handler) {
  if (in_tick_ && handler == &TForm1::BtnChooseFileClick && hooks_.click_after_tick) {
    // Clicked while a tick lets the window process its messages: the chooser is modal and the
    // timer must keep ticking while it is open, so it opens right after this tick.
    hooks_.click_after_tick(handler);
    return;
  }
  TForm1& form = form_;
  if ((handler == &TForm1::BtnStartRunClick || handler == &TForm1::BtnGoOnClick) && start_refusal) {
    std::string refusal;
    const bool ran = form.Guarded([&] { refusal = start_refusal(); });
    if (!ran || !refusal.empty()) {
      if (!refusal.empty()) form.presenter.Status(StatusLine::Port, refusal, Tone::Alarm);
      Render();
      return;
    }
  }
  form.Guarded([&form, handler] { (form.*handler)(); });
  Render();
}

void Form1ViewCore::RefuseChosenInput() {
  if (!input_refusal || form_.Form2->ModalResult != kModalOK) return;
  std::string refusal;
  if (!form_.Guarded([&] { refusal = input_refusal(form_.Form2->ChosenFileName.str()); })) refusal = "not checked";
  if (refusal.empty()) return;
  form_.Form2->ModalResult = kModalCancel;
  form_.presenter.Status(StatusLine::File, "Refused: " + refusal, Tone::Alarm);
}

void Form1ViewCore::ShowSerialField(bool shown) {
  serial_label_.visible = serial_field_.visible = shown;
  Render();
}

void Form1ViewCore::Tick() {
  if (in_tick_) return;
  in_tick_ = true;
  const RunEnd before = form_.v.Outcome.end;
  form_.Guarded([this] { form_.Timer1Timer(); });
  in_tick_ = false;
  Render();
  ReportPortProblem(before);
}

bool Form1ViewCore::CloseBoxClicked() {
  if (close_requested_) return true;
  in_close_event_ = true;
  const bool handled = form_.Guarded([this] { form_.BtnCloseClick(); });
  in_close_event_ = false;
  return !handled || close_requested_;  // else the operator chose to let the upload go on
}

// The panel shows the window's own report; the box adds what the system said about the device.
void Form1ViewCore::ReportPortProblem(RunEnd before) {
  const RunOutcome& outcome = form_.v.Outcome;
  if (before == RunEnd::PortNotOpened || outcome.end != RunEnd::PortNotOpened || !port_problem) return;
  const std::vector<std::string> lines = port_problem();
  if (lines.empty()) return;
  std::string text = outcome.message + "\n";
  for (const std::string& line : lines) text += "\n" + line;
  if (form_.ShowError) form_.ShowError(text);
}

void Form1ViewCore::StopLineWait() {
  form_.Guarded([this] { StopAwaitingLine(*form_.ctx); });
  Render();
}

void Form1ViewCore::SetVirtualUnitNote(const std::string& text) {
  virtual_unit_.caption = text;
  virtual_unit_.visible = !text.empty();
  Render();
}

void Form1ViewCore::UpdateOwnLines() {
  UpdateCaptureWhere();
  UpdatePortDevice();
  UpdateUploadFile();
  UpdateLineWait();
  UpdateRecordsWaiting();
}

void Form1ViewCore::UpdateRecordsWaiting() {
  records_waiting_.caption = records_waiting ? records_waiting() : std::string();
  records_waiting_.visible = !records_waiting_.caption.empty();
}

void Form1ViewCore::UpdateCaptureWhere() {
  const bool on = form_.capture->On();
  const std::string where = form_.capture->path().empty() ? form_.v.DataDir + "Capture.txt" : form_.capture->path();
  capture_where_.visible = on;
  capture_where_.caption = arrow_ + where;
}

void Form1ViewCore::UpdatePortDevice() {
  const std::string& text = form_.ui.CommPortBox.text;
  // The cable detail lies over that part of the panel.
  if (form_.ui.MemoCable.visible) {
    port_device_.visible = false;
    described_port_.clear();
    return;
  }
  if (text == described_port_ && !described_port_.empty()) return;
  described_port_ = text;
  port_device_.visible = false;
  if (!describe_port) return;
  const std::optional<long> n = ParseDecimal(text);
  if (!n || *n < 1 || *n > 99) return;
  const PortDevice d = describe_port(static_cast<int>(*n));
  if (d.device.empty()) return;
  port_device_.visible = true;
  port_device_.caption = arrow_ + d.device + (d.present ? "" : "  (not present)");
  port_device_.font.color = d.present ? kBlue : kRed;
}

void Form1ViewCore::UpdateUploadFile() {
  const std::string file = form_.v.BlockFileName.str();
  upload_file_.visible = form_.ui.RunBox.visible && !file.empty();
  const auto slash = file.find_last_of("/\\");
  upload_file_.caption = "File: " + (slash == std::string::npos ? file : file.substr(slash + 1));
}

void Form1ViewCore::UpdateLineWait() {
  line_stop_.visible = form_.v.AwaitingLine && form_.ui.RunBox.visible;
}

}  // namespace tvu
