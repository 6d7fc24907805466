#pragma once
// The window's presenter: the one writer of the main window's control models. It turns what the
// engine and the handlers tell the display into the captions, colours, sizes and buttons the
// window has always shown; the views only draw the models.
#include "session/run_display.h"
#include "ui/form1_controls.h"

namespace tvu {

class WindowPresenter : public RunDisplay {
 public:
  explicit WindowPresenter(Form1Controls& ui) : ui_(ui), progress_place_(ui.Label2.place) {}

  void Status(StatusLine line, std::string_view text, Tone tone = Tone::Same) override;
  void Tint(StatusLine line, Tone tone) override;
  void PanelShown(Panel panel) override;
  void RunPanel(bool shown) override;
  void Prompt(Flow flow, OperatorPrompt prompt) override;
  void PromptShown(Flow flow, bool shown) override;
  void HistoryAdd(std::string_view line) override;
  void HistoryClear() override;
  void TransferBegins(Transfer what, std::int32_t total) override;
  void BlockProgress(std::int32_t number, std::int32_t total) override;
  void LineProgress(std::int32_t number) override;
  void ProgressHidden() override;
  void Offered(const Offers& offers) override;
  // While a lost line is waited for, and once the run has ended on it, the run panel's progress
  // line says so, larger than anything else on the panel, and the prompt line says what to do.
  void LineWait(int seconds, int limit) override;
  void LineBack(double seconds) override;
  void UploadSize(std::int32_t blocks, unsigned baud, bool fast) override;

  // The window as it first becomes active: the edition in the title, the status lines empty,
  // the opening panel alone.
  void Activated(bool converter_edition);
  // The font colours the start-up gives the status labels; every run starts with them.
  void StartUpColours();
  // The cable's wiring shown or hidden.
  void CableShown(bool shown);
  bool CableIsShown() const { return ui_.MemoCable.visible; }
  // The capture log's button and label as the log is on or off.
  void CaptureState(bool on);

 private:
  TLabel& LabelOf(StatusLine line);
  // The progress line as the lost line's screens show it, or back as the transfer shows it.
  void LostLineLook(const std::string& text);
  void PlainProgressLine();
  Form1Controls& ui_;
  bool lost_line_look_ = false;
  Place progress_place_;  // the progress line's own place
  std::int32_t last_block_ = 0, last_total_ = 0;
};

}  // namespace tvu
