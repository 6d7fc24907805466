#include "app/window_presenter.h"

#include <string>

#include "app/progress_texts.h"
#include "engine/transfer_time.h"
#include "image/upload_time.h"

namespace tvu {
namespace {

constexpr const char* kDoNotInterrupt = "DO NOT INTERRUPT UPLOAD";
// The lost line's screens: the progress line takes the room of the step line above it (empty
// while blocks go) and is the panel's largest text.
constexpr Place kLostLinePlace{12, 66, 417, 72};
constexpr int kLostLinePt = 15;

void Colour(TLabel& l, Tone tone) {
  switch (tone) {
    case Tone::Same: return;
    case Tone::Plain: l.font.color = kBlack; return;
    case Tone::Info: l.font.color = kBlue; return;
    case Tone::Alarm: l.font.color = kRed; return;
    case Tone::Good: l.font.color = kGreen; return;
  }
}

void Say(TLabel& l, const char* text, Rgb colour, int size_pt) {
  l.caption = text;
  l.font.color = colour;
  l.font.size_pt = size_pt;
}

}  // namespace

void WindowPresenter::Activated(bool converter_edition) {
  ui_.Caption += converter_edition ? " - Converters" : " - 740T, 740R, RiX-740 Modems & Switches";
  ui_.BtnCable.visible = !converter_edition;
  ui_.Maximized = true;
  for (TLabel* l : {&ui_.Label2, &ui_.Label4, &ui_.Label8, &ui_.Label14, &ui_.Label15}) l->caption.clear();
  StartUpColours();
  ui_.Label6.font.size_pt = 13;
  ui_.Label7.font.size_pt = 12;
  ui_.Label13.font.size_pt = 11;
  ui_.Label22.font.size_pt = 11;
  ui_.MainBox.visible = false;
  ui_.RunBox.visible = false;
}

void WindowPresenter::StartUpColours() {
  for (TLabel* l : {&ui_.Label2, &ui_.Label3, &ui_.Label11, &ui_.Label12, &ui_.Label13, &ui_.Label14}) {
    l->font.color = kBlue;
  }
  ui_.Label7.font.color = kRed;
  ui_.Label22.font.color = kRed;
}

void WindowPresenter::CableShown(bool shown) {
  ui_.MemoCable.visible = shown;
  ui_.BtnCable.caption = shown ? "Hide Detail" : "Cable Detail";
}

void WindowPresenter::CaptureState(bool on) {
  if (on) {
    ui_.BtnCaptureFile.caption = "&Disable Capture File";
    ui_.Label11.caption = "Enabled";
    ui_.Label11.visible = true;
  } else {
    ui_.BtnCaptureFile.caption = "&Enable Capture File";
    ui_.Label11.caption = "Disabled";
  }
}

TLabel& WindowPresenter::LabelOf(StatusLine line) {
  switch (line) {
    case StatusLine::Port: return ui_.Label12;
    case StatusLine::File: return ui_.Label8;
    case StatusLine::Headline: return ui_.Label15;
    case StatusLine::Step: return ui_.Label4;
    case StatusLine::Progress: return ui_.Label2;
    case StatusLine::FactoryTime: return ui_.Label19;
  }
  return ui_.Label12;
}

void WindowPresenter::LostLineLook(const std::string& text) {
  TLabel& l = ui_.Label2;
  lost_line_look_ = true;
  l.place = kLostLinePlace;
  l.caption = text;
  l.font.color = kRed;
  l.font.size_pt = kLostLinePt;
  l.font.bold = true;
  l.visible = true;
}

void WindowPresenter::PlainProgressLine() {
  if (!lost_line_look_) return;
  lost_line_look_ = false;
  TLabel& l = ui_.Label2;
  l.place = progress_place_;
  l.font.color = kBlue;
  l.font.size_pt = 13;
  l.font.bold = false;
}

void WindowPresenter::LineWait(int seconds, int limit) {
  LostLineLook("Line to the unit lost at block " + std::to_string(last_block_) + " of " + std::to_string(last_total_) +
               ": waiting for it to come back (" + std::to_string(seconds) + " of " + std::to_string(limit) + " s)");
  Say(ui_.Label10, "Check the cable and leave the unit on: the upload goes on where it stopped", kBlue, 11);
}

void WindowPresenter::LineBack(double) {
  PlainProgressLine();
  ui_.Label2.caption = BlockProgressText(last_block_, last_total_);
  Say(ui_.Label10, kDoNotInterrupt, kRed, 14);
}

void WindowPresenter::Status(StatusLine line, std::string_view text, Tone tone) {
  if (line == StatusLine::Progress) PlainProgressLine();
  TLabel& l = LabelOf(line);
  l.caption = std::string(text);
  Colour(l, tone);
}

void WindowPresenter::Tint(StatusLine line, Tone tone) { Colour(LabelOf(line), tone); }

void WindowPresenter::PanelShown(Panel panel) {
  PlainProgressLine();
  switch (panel) {
    case Panel::Opening:
      ui_.FactoryBox.visible = false;
      ui_.MainBox.visible = false;
      ui_.OpeningBox.visible = true;
      break;
    case Panel::Main:
      ui_.MainBox.visible = true;
      ui_.MainBox.caption = "Main Software Upload";
      ui_.OpeningBox.visible = false;
      break;
    case Panel::Factory:
      // The factory panel opens without the last run's instructions.
      ui_.FactoryBox.visible = true;
      ui_.OpeningBox.visible = false;
      ui_.Label1.caption.clear();
      ui_.Label16.caption.clear();
      break;
  }
}

void WindowPresenter::RunPanel(bool shown) { ui_.RunBox.visible = shown; }

void WindowPresenter::Prompt(Flow flow, OperatorPrompt prompt) {
  if (flow == Flow::Main) {
    switch (prompt) {
      case OperatorPrompt::None: ui_.Label10.caption.clear(); break;
      case OperatorPrompt::PowerOffThenStart:
        Say(ui_.Label15, "THE UNIT MUST BE OFF", kRed, 12);
        Say(ui_.Label4, "Click on <Start Upload> button", kBlue, 12);
        break;
      case OperatorPrompt::PowerUpNow:
        PlainProgressLine();
        ui_.Label4.caption.clear();
        ui_.Label15.caption.clear();
        ui_.Label15.font.color = kBlack;
        Say(ui_.Label10, kDoNotInterrupt, kRed, 14);
        ui_.Label2.font.size_pt = 13;
        ui_.Label2.caption = "POWER UP THE UNIT, NOW";
        break;
      case OperatorPrompt::ProgramComplete:
        Say(ui_.Label10, "Program complete. <Go back to Start> or <Close>", kBlue, 12);
        break;
      case OperatorPrompt::ClickClose: Say(ui_.Label10, "Click on <Close> button", kBlue, 12); break;
      case OperatorPrompt::LineLostNextStep:
        // The end the port line was told moves into the upload panel, as its largest text, with
        // the way on below it.
        LostLineLook(ui_.Label12.caption);
        ui_.Label12.caption.clear();
        Say(ui_.Label10, "Check the cable, switch the unit off and on again, then click <Repeat Upload>", kBlue, 12);
        ui_.Label10.visible = true;
        break;
      default: break;
    }
    return;
  }
  switch (prompt) {
    case OperatorPrompt::None: ui_.Label16.caption.clear(); break;
    case OperatorPrompt::DoNotInterrupt:
      ui_.Label1.caption.clear();
      ui_.LblConvJP3.visible = false;
      Say(ui_.Label16, kDoNotInterrupt, kRed, 12);
      break;
    case OperatorPrompt::FitJumpers:
    case OperatorPrompt::FitConverterJumpers:
      Say(ui_.Label1,
          "With power off, put a jumper on the Bootstrap Enable header (JP1)"
          " and a jumper on the Bootblock Unprotect header (JP2)",
          kRed, 11);
      ui_.LblConvJP3.visible = prompt == OperatorPrompt::FitConverterJumpers;
      ui_.LblConvJP3.font.color = kRed;
      ui_.LblConvJP3.font.size_pt = 11;
      Say(ui_.Label16, "Turn the Unit power on, then click on <Proceed>", kBlue, 11);
      break;
    case OperatorPrompt::RemoveJumpers:
      ui_.Label1.caption = "Turn off power to the Unit and remove the Bootstrap jumpers JP1 and JP2";
      Say(ui_.Label16, "Click on <Go Back to Start> to upload main Application Software", kBlue, 10);
      break;
    default: break;
  }
}

void WindowPresenter::PromptShown(Flow flow, bool shown) {
  (flow == Flow::Main ? ui_.Label10 : ui_.Label16).visible = shown;
}

void WindowPresenter::HistoryAdd(std::string_view line) { ui_.FUpHist.Add(std::string(line)); }

void WindowPresenter::HistoryClear() { ui_.FUpHist.Clear(); }

void WindowPresenter::TransferBegins(Transfer what, std::int32_t total) {
  if (what == Transfer::Blocks) {
    ui_.Gauge.max_value = total;
    ui_.Gauge.visible = true;
  }
  ui_.FUpHist.Add(std::string(kTransferPlaceholder));
}

void WindowPresenter::BlockProgress(std::int32_t number, std::int32_t total) {
  last_block_ = number;
  last_total_ = total;
  ui_.Gauge.progress = number;
  const std::string text = BlockProgressText(number, total);
  ui_.FUpHist.ReplaceLast(text);
  ui_.Label2.caption = text;
}

void WindowPresenter::LineProgress(std::int32_t number) { ui_.FUpHist.ReplaceLast(LineProgressText(number)); }

void WindowPresenter::ProgressHidden() { ui_.Gauge.visible = false; }

void WindowPresenter::UploadSize(std::int32_t blocks, unsigned baud, bool fast) {
  // With fast transfer the blocks go as fast as the line takes them, not one per tick.
  const std::string estimate = fast ? FastUploadTimeText(blocks, baud) : UploadTimeText(blocks, baud);
  Status(StatusLine::File, "Upload will be " + std::to_string(blocks) + " blocks," + estimate, Tone::Info);
}

void WindowPresenter::Offered(const Offers& offers) {
  ui_.BtnChooseFile.visible = offers.choose_file;
  ui_.BtnStartRun.visible = offers.start_upload;
  ui_.BtnGoOn.visible = offers.go_on;
  ui_.BtnRepeatUpload.visible = offers.repeat_upload;
  ui_.BtnBackToStart.visible = offers.back_to_start;
}

}  // namespace tvu
