/*
 * Forwards each display call to one or two RunDisplay objects in a fixed order, before returning
 * to the caller. Every override only names the matching RunDisplay method and passes its arguments
 * to Both, which does the calling. Neither display is owned here, so both must outlive their use
 * through this object.
 */
#pragma once
// Tells two displays the same: the window's presenter first, then the one a front end attaches
// (the command line's printer), if any.
#include "session/run_display.h"

namespace tvu {

class RunDisplayTee : public RunDisplay {
 public:
  explicit RunDisplayTee(RunDisplay& first) : first_(first) {}
  // The second display; null: none.
  void Attach(RunDisplay* second) { second_ = second; }
  RunDisplay* attached() const { return second_; }

  // Tone::Same is repeated because a default argument comes from the static type of the call;
  // through the member pointer no default applies, so tone is passed on explicitly.
  void Status(StatusLine line, std::string_view text, Tone tone = Tone::Same) override { Both(&RunDisplay::Status, line, text, tone); }
  void Tint(StatusLine line, Tone tone) override { Both(&RunDisplay::Tint, line, tone); }
  void PanelShown(Panel panel) override { Both(&RunDisplay::PanelShown, panel); }
  void RunPanel(bool shown) override { Both(&RunDisplay::RunPanel, shown); }
  void Prompt(Flow flow, OperatorPrompt prompt) override { Both(&RunDisplay::Prompt, flow, prompt); }
  void PromptShown(Flow flow, bool shown) override { Both(&RunDisplay::PromptShown, flow, shown); }
  void HistoryAdd(std::string_view line) override { Both(&RunDisplay::HistoryAdd, line); }
  void HistoryClear() override { Both(&RunDisplay::HistoryClear); }
  void TransferBegins(Transfer what, std::int32_t total) override { Both(&RunDisplay::TransferBegins, what, total); }
  void BlockProgress(std::int32_t number, std::int32_t total) override { Both(&RunDisplay::BlockProgress, number, total); }
  void LineProgress(std::int32_t number) override { Both(&RunDisplay::LineProgress, number); }
  void ProgressHidden() override { Both(&RunDisplay::ProgressHidden); }
  void Offered(const Offers& offers) override { Both(&RunDisplay::Offered, offers); }
  void LineWait(int seconds, int limit) override { Both(&RunDisplay::LineWait, seconds, limit); }
  void LineBack(double seconds) override { Both(&RunDisplay::LineBack, seconds); }
  void UploadSize(std::int32_t blocks, unsigned baud, bool fast) override {
    Both(&RunDisplay::UploadSize, blocks, baud, fast);
  }

 private:
  // The member pointer names a virtual method, so the call still reaches each display's own
  // override. Args are deduced by value, so both displays get the same values.
  template <typename Call, typename... Args>
  void Both(Call call, Args... args) {
    (first_.*call)(args...);
    if (second_ != nullptr) (second_->*call)(args...);
  }
  RunDisplay& first_;
  RunDisplay* second_ = nullptr;
};

}  // namespace tvu
