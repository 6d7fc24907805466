#pragma once
// Prints what the operator would read in the window as it changes (the status lines and the
// history lines), in the command line's own words where the window names its buttons, and a
// progress line while blocks go (a bar on a terminal, plain lines otherwise) and, on a terminal,
// how long a wait has gone unanswered.
#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "session/run_display.h"
#include "session/run_events.h"

namespace tvu {

// What the printer says of the block file's size: the count with the time this program's
// transfer takes, the count alone (the command prints its own line of times), or nothing (no
// upload is made).
enum class UploadSizeShown : std::uint8_t { CountAndTime, Count, Nothing };

class WindowPrinter : public RunDisplay {
 public:
  WindowPrinter(std::ostream& out, bool terminal);
  // The clock of the rate measure (tests); unset: the steady clock.
  std::function<std::chrono::steady_clock::time_point()> rate_clock;
  // The factory run waits for Enter before Proceed (else it goes on by itself).
  void SetFactoryWaitsForEnter(bool waits) { factory_waits_for_enter_ = waits; }
  void SetUploadSizeShown(UploadSizeShown shown) { upload_size_shown_ = shown; }
  // `text` has been printed as an error: the status line saying the same is not printed again.
  void ErrorReported(const std::string& text) { reported_.insert(text); }
  // Prints what changed since the last call; call after every handler and tick.
  void Flush();
  void Finish();
  // The run's events the printer shows: waits without an answer and resends.
  RunEvents& events() { return events_; }

  // The display.
  void Status(StatusLine line, std::string_view text, Tone tone = Tone::Same) override;
  void Tint(StatusLine, Tone) override {}
  void PanelShown(Panel panel) override;
  void RunPanel(bool shown) override { run_panel_ = shown; }
  void Prompt(Flow flow, OperatorPrompt prompt) override;
  void PromptShown(Flow flow, bool shown) override;
  void HistoryAdd(std::string_view line) override { history_.push_back({std::string(line), Kind::Plain}); }
  void HistoryClear() override;
  void TransferBegins(Transfer what, std::int32_t total) override;
  void BlockProgress(std::int32_t number, std::int32_t total) override;
  void LineProgress(std::int32_t number) override;
  void ProgressHidden() override {}
  void Offered(const Offers&) override {}
  void LineWait(int seconds, int limit) override;
  void LineBack(double seconds) override;
  void UploadSize(std::int32_t blocks, unsigned baud, bool fast) override;

  // The run's events (also through events()).
  void Waiting(Wait what, int seconds, int limit);
  void BlockResent(std::int32_t number, std::int32_t total, ResendReason why);

 private:
  // The lines of the window the printer follows, in the order they are printed.
  enum Slot : std::uint8_t {
    kPort, kFile, kHeadline, kProgress, kStep, kMainPrompt, kFactoryTime, kInstructions, kConverterHint,
    kFactoryPrompt, kSlots
  };
  // What a line shows: `key` tells one showing from another, `say` is printed for it (empty:
  // nothing is printed); a hidden line shows nothing.
  struct Shown {
    std::string key, say;
    bool visible = true;
  };
  // A history line: as written, the placeholder a counter takes, or a counter.
  enum class Kind : std::uint8_t { Plain, Placeholder, BlockCounter, LineCounter };
  struct HistoryLine {
    std::string text;
    Kind kind;
  };
  struct EventsPart : RunEvents {
    explicit EventsPart(WindowPrinter& p) : printer(p) {}
    void Waiting(Wait what, int seconds, int limit) override {
      printer.Waiting(what, seconds, limit);
    }
    void BlockResent(std::int32_t number, std::int32_t total, ResendReason why) override {
      printer.BlockResent(number, total, why);
    }
    WindowPrinter& printer;
  };

  void Set(Slot slot, std::string key, std::string say);
  void Say(Slot slot, const std::string& text) { Set(slot, text, text); }
  void ShowBlock(std::int32_t number, std::int32_t total);
  void Line(const std::string& text);
  void Transient(const std::string& text);

  std::ostream& out_;
  bool terminal_;
  bool factory_waits_for_enter_ = false;
  UploadSizeShown upload_size_shown_ = UploadSizeShown::CountAndTime;
  std::array<Shown, kSlots> lines_{};
  std::array<std::string, kSlots> printed_{};
  bool main_panel_ = false, run_panel_ = false, factory_panel_ = false;
  std::vector<HistoryLine> history_;
  std::size_t history_printed_ = 0;
  std::string history_last_;
  std::string last_line_;  // the last line printed
  std::set<std::string> reported_;
  int resends_ = 0;
  int last_block_ = 0;
  bool bar_on_ = false;
  int last_plain_block_ = -1;
  int first_block_ = -1;
  std::chrono::steady_clock::time_point first_block_time_{};
  static constexpr std::chrono::seconds kRateWindow{10};
  std::deque<std::pair<std::chrono::steady_clock::time_point, int>> recent_;  // (when, block) of late
  EventsPart events_;
};

}  // namespace tvu
