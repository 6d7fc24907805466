#include "app/tform1.h"

#include <cstdlib>
#include <exception>
#include <optional>

#include "app/data_dir.h"
#include "base/own_file.h"
#include "app/drives.h"
#include "app/port_settings.h"
#include "base/file_error.h"
#include "base/hex_text.h"
#include "firmware/unit_images.h"
#include "engine/phases.h"
#include "engine/input_preparation.h"
#include "link/rx_text.h"

namespace tvu {
namespace {

// The text of a box read as a decimal integer; anything else is the error the operator sees.
long DecimalFromText(const std::string& text, const char* what) {
  const std::optional<long> n = ParseDecimal(text);
  if (!n) throw InputError("'" + text + "' is not a valid integer value for the " + what);
  return *n;
}

}  // namespace

TForm1::TForm1(const Form1Setup& setup)
    : clock_(*setup.clock),
      program_path_(setup.program_path),
      data_dir_override_(setup.data_dir_override),
      remember_port_(setup.remember_port) {
  // The serial component reports its own errors in message boxes through the front end.
  Serial1 = std::make_unique<TSerial>(*setup.driver, [this](const std::string& m) {
    if (ShowError) ShowError(m);
  });
  Serial1->SetDataBits(d8bit);
  Serial1->SetCheckParity(false);
  Serial1->SetMessageEndChar('\r');
  Serial1->SetNotifyErrors(neEvent);
  capture = std::make_unique<CaptureLog>(clock_);
  capture->on_write_error = [this](const std::string& m) {
    // The log has been switched off; the button and its label must not go on saying it is on.
    ShowCaptureState();
    if (ShowError) ShowError(m);
  };
  ctx = std::make_unique<RunContext>(RunContext{v, display_, *Serial1, *capture, clock_, [this] { RememberOpenedPort(); }});
  ctx->fast_transfer = setup.fast_transfer;
  ctx->port_name = setup.port_name;
  ctx->limits = setup.limits;
  engine = std::make_unique<Engine>(*ctx);
  engine->ProcessMessages = [this] {
    if (ProcessMessages) ProcessMessages();
  };
  engine->ReportError = [this](const std::string& m) {
    if (ShowError) ShowError(m);
  };
  Serial1->OnRxData = [this](TSerial&) { ReadMessage(); };
  Serial1->OnMessage = [this](TSerial&, ShortText message) { Serial1Message(*ctx, message); };

  ui.MemoBoot.lines = firmware::BootBlockLines();
  ui.MemoFlshCode.lines = firmware::FlashCodeModemLines();
  ui.MemoConvFlash.lines = firmware::FlashCodeConverterLines();
  ui.MemoCable.lines = firmware::CableLines();

  // The file chooser is created right after the main window; it reads the remembered directory.
  Form2 = std::make_unique<TForm2>(setup.settings_dir);
  Form2->FormCreate();
}

TForm1::~TForm1() = default;

bool TForm1::Guarded(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& e) {
    if (ShowError) ShowError(e.what());
    return false;
  }
}

void TForm1::FormActivate() {
  if (activated_) return;  // modal dialogs hand the focus back without running it again
  activated_ = true;
  v.ConverterEdition = kConverterEdition;
  presenter.Activated(v.ConverterEdition);
  ctx->run_panel = false;
  v.DataDir = ResolveDataDir(data_dir_override_, DirectoryPart(program_path_));
  v.HelpTopic = 1;
  v.MainUpload = true;
  if (capture->On()) capture->CloseCapture();
  // A settings file that cannot be read is reported; the start-up goes on with the defaults.
  if (!Guarded([this] { LoadPortSettings(); })) {
    ui.CommPortBox.SelectIndex(0);
    ui.BaudRateBox.SelectIndex(0);
    SavedPort = ui.CommPortBox.text;
  }
  v.ReplyTimeoutTicks = 8;
  v.RunState = State::Idle;
  timer_enabled_ = true;
}

void TForm1::LoadPortSettings() {
  // A data directory another user could change: the remembered port is not taken from it (nor
  // written to it later). Said once, as a warning: the start-up goes on with the defaults.
  try {
    CheckOwnFile(PortSettings::Path(v.DataDir));
  } catch (const FileError& e) {
    ui.CommPortBox.SelectIndex(0);
    ui.BaudRateBox.SelectIndex(0);
    SavedPort = ui.CommPortBox.text;
    port_settings_failure_reported_ = true;
    if (ShowWarning) ShowWarning(std::string(e.what()) + " (the port is not remembered)");
    return;
  }
  PortSettings::Load(ui, v.DataDir, SavedPort);
}

void TForm1::SavePortSettings() { PortSettings::Save(ui, v.DataDir, SavedPort); }

void TForm1::RememberOpenedPort() {
  if (!remember_port_) return;
  try {
    SavePortSettings();
  } catch (const FileError& e) {
    if (port_settings_failure_reported_) return;
    port_settings_failure_reported_ = true;
    if (ShowWarning) ShowWarning(std::string(e.what()) + " (the port is not remembered for the next start)");
  }
}

void TForm1::ShowMainPanelWithoutPort(std::uint16_t baud) {
  v.MainUpload = true;
  v.UploadBaud = baud;
  Serial1->SetBaudrate(baud);
  display_.PanelShown(Panel::Main);
}

void TForm1::ChoosePort(int number) { ui.CommPortBox.SelectText(std::to_string(number)); }

void TForm1::ChooseBaudRate(int baud) { ui.BaudRateBox.SelectText(std::to_string(baud)); }

void TForm1::AbandonRun(RunEnd end) {
  if (end != RunEnd::None) {
    if (!v.Outcome.ended()) {
      v.Outcome.state = v.RunState;
      v.Outcome.end_time = clock_.TimeOfDay();
    }
    v.Outcome.end = end;
  }
  v.RunState = State::Idle;
}

bool TForm1::UploadUnderway() const { return tvu::UploadUnderway(v.RunState); }

bool TForm1::FlashBeingWritten() const { return WritesFlash(v.RunState); }

void TForm1::Btn2UploadClick() {
  v.MainUpload = true;
  const long baud = DecimalFromText(ui.BaudRateBox.text, "baud rate");
  if (baud < 0 || baud > 65535) throw InputError("'" + ui.BaudRateBox.text + "' is not a valid baud rate");
  v.UploadBaud = static_cast<std::uint16_t>(baud);
  // The end of an earlier run may have left its failure colour on the port line.
  presenter.StartUpColours();
  display_.Status(StatusLine::Port, "Opening Com Port...");
  display_.Status(StatusLine::File, "");
  display_.PanelShown(Panel::Main);
  ctx->ShowRunPanel(false);
  ctx->chosen_port = ui.CommPortBox.text;
  v.HelpTopic = 3;
  // The chooser starts on every input type at once; each type keeps its own entry.
  Form2->SetFilter("All input files|*.tvu;*.bin;*.h86;*.mcs|"
                   "Tarvine Upload (.tvu)|*.tvu|Binary (.bin)|*.bin|"
                   "Intel HEX (.h86)|*.h86|Intel HEX (.mcs)|*.mcs|");
  v.RunState = State::OpenPort;
}

void TForm1::BtnBootClick() {
  v.MainUpload = false;
  v.UploadBaud = 19200;
  presenter.StartUpColours();
  display_.HistoryClear();
  display_.HistoryAdd("Opening Com Port " + ui.CommPortBox.text + "...");
  display_.PanelShown(Panel::Factory);
  ctx->chosen_port = ui.CommPortBox.text;
  v.HelpTopic = 9;
  v.RunState = State::OpenPort;
}

void TForm1::BtnChooseFileClick() {
  v.HexEndSeen = false;
  if (ShowForm2Modal) ShowForm2Modal();
  if (Form2->ModalResult != 1) return;
  v.InputFileName = Form2->ChosenFileName;
  if (FileExists(v.InputFileName)) {
    PrepareInputFile(*ctx);
  } else {
    v.RunState = State::NoSuchFile;
  }
  // A refused file leaves the run idle: the operator chooses another one.
  if (v.RunState != State::NoSuchFile && v.RunState != State::UnknownExtension && v.RunState != State::Idle) {
    ctx->Offer([](Offers& o) { o.choose_file = false; });
  }
}

void TForm1::BtnStartRunClick() {
  v.StartTime = clock_.TimeOfDay();
  display_.Status(StatusLine::Port, "");
  display_.Prompt(Flow::Main, OperatorPrompt::PowerUpNow);
  ctx->Offer([](Offers& o) { o.start_upload = false; });
  v.TryCount = 0;
  display_.Tint(StatusLine::File, Tone::Plain);
  v.RunState = State::SendU;
}

void TForm1::BtnGoOnClick() {
  v.StartTime = clock_.TimeOfDay();
  display_.Prompt(Flow::Factory, OperatorPrompt::DoNotInterrupt);
  ctx->Offer([](Offers& o) { o.go_on = false; });
  v.TryCount = 0;
  display_.HistoryAdd("Establishing comms with the C161 chip...");
  v.RunState = State::SendZeroByte;
}

void TForm1::BtnRepeatUploadClick() {
  ctx->Offer([](Offers& o) {
    o.repeat_upload = false;
    o.back_to_start = false;
  });
  // After a lost line the old opening leads nowhere: the repeat opens the port again (the adapter
  // may be back under the same name), and says so when it does not open.
  if (Serial1->LineLost() || !Serial1->Open()) {
    Serial1->SetOpen(false);
    Serial1->ForgetLostLine();
    Serial1->SetOpen(true);
    if (!Serial1->Open()) {
      display_.Status(StatusLine::Port, "Port did not open on " + ctx->PortLabel() + ": check the cable, then Repeat Upload",
                      Tone::Alarm);
      ctx->Offer([](Offers& o) {
        o.repeat_upload = true;
        o.back_to_start = true;
      });
      return;
    }
  }
  OpenBlockFile(*ctx);
}

void TForm1::BtnBackToStartClick() {
  v.HelpTopic = 1;
  Serial1->FlushRxQueue();
  Serial1->FlushTxQueue();
  v.RxText.clear();
  ctx->Offer([](Offers& o) {
    o.choose_file = false;
    o.repeat_upload = false;
    o.back_to_start = false;
  });
  display_.PanelShown(Panel::Opening);
  v.RunState = State::Idle;
}

void TForm1::BtnCableClick() {
  presenter.CableShown(!presenter.CableIsShown());
}

void TForm1::BtnHelpClick() {
  if (ShowHelp) ShowHelp(v.HelpTopic);
}

void TForm1::BtnCloseClick() {
  // Closing while the unit is being written leaves it without working firmware: the operator
  // must mean it.
  if (UploadUnderway() && AskYesNo &&
      !AskYesNo("An upload is under way. Closing now stops it and may leave the unit without "
                "working firmware; it will then need the upload again.\n\nClose anyway?")) {
    return;
  }
  // Where there are drives, a data-files directory off drive C leaves "C:\" current, so that the
  // program holds no other drive's directory when it ends; elsewhere this does nothing.
  platform::LeaveDataFilesDrive(Form2->DataFilesDir.str());
  if (capture->On()) capture->CloseCapture();
  if (CloseWindow) CloseWindow();
}

void TForm1::BtnCaptureFileClick() {
  capture->ToggleCapture(v.DataDir);
  ShowCaptureState();
}

void TForm1::ShowCaptureState() {
  presenter.CaptureState(capture->On());
}

void TForm1::Timer1Timer() {
  if (!timer_enabled_) return;
  engine->Timer1Timer();
  // A state that waits writes nothing new; what is in the log must still reach the disk.
  capture->FlushIfDue();
}

void TForm1::ReadMessage() {
  tvu::ReadMessage(*ctx);
  engine->StepOnMessage();
}

}  // namespace tvu
