#include "cli/window_printer.h"

#include <cstdio>

#include "app/progress_texts.h"
#include "engine/transfer_time.h"

namespace tvu {
namespace {

constexpr const char* kDoNotInterrupt = "DO NOT INTERRUPT UPLOAD";
constexpr const char* kJumperHint = "(If you want to force RS232, attach a jumper to JP3)";

}  // namespace

WindowPrinter::WindowPrinter(std::ostream& out, bool terminal) : out_(out), terminal_(terminal), events_(*this) {
  // As the window starts: the main warning hidden until the unit answers, the converter's
  // jumper hint until the jumpers are asked for.
  lines_[kMainPrompt].visible = false;
  lines_[kConverterHint] = {kJumperHint, kJumperHint, false};
}

void WindowPrinter::Line(const std::string& text) {
  if (bar_on_) {
    out_ << "\r\033[K";
    bar_on_ = false;
  }
  out_ << text << std::endl;  // scripts follow the run line by line
  last_line_ = text;
}

void WindowPrinter::Transient(const std::string& text) {
  if (!terminal_) return;
  out_ << "\r\033[K" << text << std::flush;
  bar_on_ = true;
}

void WindowPrinter::Set(Slot slot, std::string key, std::string say) {
  Shown& s = lines_[slot];
  s.key = std::move(key);
  s.say = std::move(say);
}

void WindowPrinter::Status(StatusLine line, std::string_view text, Tone /*tone*/) {
  static constexpr Slot kSlotOf[] = {kPort, kFile, kHeadline, kStep, kProgress, kFactoryTime};
  Say(kSlotOf[static_cast<std::size_t>(line)], std::string(text));
}

void WindowPrinter::PanelShown(Panel panel) {
  switch (panel) {
    case Panel::Opening:
      main_panel_ = factory_panel_ = false;
      break;
    case Panel::Main:
      main_panel_ = true;
      break;
    case Panel::Factory:
      factory_panel_ = true;
      Set(kInstructions, "", "");
      Set(kFactoryPrompt, "", "");
      break;
  }
}

// What the window asks of its operator, in the command line's words: there are no buttons to
// click, the command clicks them itself. The keys of the prompts that print nothing only tell one
// showing from the next.
void WindowPrinter::Prompt(Flow flow, OperatorPrompt prompt) {
  if (flow == Flow::Main) {
    switch (prompt) {
      case OperatorPrompt::None: Set(kMainPrompt, "", ""); break;
      case OperatorPrompt::PowerOffThenStart:
        Set(kHeadline, "\1unit off", "");
        Set(kStep, "\1start upload", "");
        break;
      case OperatorPrompt::PowerUpNow:
        Set(kStep, "", "");
        Set(kHeadline, "", "");
        Say(kMainPrompt, kDoNotInterrupt);
        Say(kProgress, "POWER UP THE UNIT, NOW");
        break;
      case OperatorPrompt::ProgramComplete: Set(kMainPrompt, "\1complete", ""); break;
      case OperatorPrompt::ClickClose: Set(kMainPrompt, "\1close", ""); break;
      default: break;
    }
    return;
  }
  switch (prompt) {
    case OperatorPrompt::None: Set(kFactoryPrompt, "", ""); break;
    case OperatorPrompt::DoNotInterrupt:
      Set(kInstructions, "", "");
      lines_[kConverterHint].visible = false;
      Say(kFactoryPrompt, kDoNotInterrupt);
      break;
    case OperatorPrompt::FitJumpers:
    case OperatorPrompt::FitConverterJumpers:
      Say(kInstructions,
          "With power off, put a jumper on the Bootstrap Enable header (JP1)"
          " and a jumper on the Bootblock Unprotect header (JP2)");
      lines_[kConverterHint].visible = prompt == OperatorPrompt::FitConverterJumpers;
      Set(kFactoryPrompt, "\1power on",
          factory_waits_for_enter_ ? "Turn the unit's power on, then press Enter" : "Turn the unit's power on now");
      break;
    case OperatorPrompt::RemoveJumpers:
      Say(kInstructions, "Turn off power to the Unit and remove the Bootstrap jumpers JP1 and JP2");
      Set(kFactoryPrompt, "\1main software next",
          "Then upload the main application software: tvuflash upload FILE --port PORT");
      break;
    default: break;
  }
}

void WindowPrinter::PromptShown(Flow flow, bool shown) {
  lines_[flow == Flow::Main ? kMainPrompt : kFactoryPrompt].visible = shown;
}

void WindowPrinter::HistoryClear() {
  history_.clear();
  history_printed_ = 0;
}

void WindowPrinter::TransferBegins(Transfer /*what*/, std::int32_t /*total*/) {
  history_.push_back({std::string(kTransferPlaceholder), Kind::Placeholder});
}

void WindowPrinter::BlockProgress(std::int32_t number, std::int32_t total) {
  const std::string text = BlockProgressText(number, total);
  Set(kProgress, text, "");  // the progress line tells it
  if (history_.empty()) history_.push_back({});
  history_.back() = {text, Kind::BlockCounter};
  ShowBlock(number, total);
}

void WindowPrinter::LineProgress(std::int32_t number) {
  if (history_.empty()) history_.push_back({});
  history_.back() = {LineProgressText(number), Kind::LineCounter};
}

void WindowPrinter::Flush() {
  // History lines: the last line may be overwritten by a counter, so a counter is printed once
  // a line follows it. The block counter is shown by the progress line instead.
  const auto counter = [](Kind k) { return k == Kind::BlockCounter || k == Kind::LineCounter; };
  for (std::size_t i = history_printed_; i < history_.size(); ++i) {
    const HistoryLine& l = history_[i];
    if (i + 1 == history_.size() && counter(l.kind)) break;
    if (l.kind == Kind::Placeholder || l.kind == Kind::BlockCounter) continue;
    Line("  " + l.text);
    history_last_ = l.text;
  }
  history_printed_ = history_.size();
  if (!history_.empty() && counter(history_.back().kind)) history_printed_ = history_.size() - 1;

  // A line shows when it and the panels around it are visible.
  for (std::size_t i = 0; i < kSlots; ++i) {
    const bool panel = i <= kFile ? main_panel_ : i <= kMainPrompt ? main_panel_ && run_panel_ : factory_panel_;
    const Shown& now = lines_[i];
    const std::string key = now.visible && panel ? now.key : std::string();
    std::string& before = printed_[i];
    if (key == before) continue;
    before = key;
    if (key.empty() || now.say.empty() || reported_.count(key) > 0) continue;
    // The status line often repeats the history line just printed ("Erasing...").
    if (key == history_last_ || key + "..." == history_last_ || key == history_last_ + "...") continue;
    Line(now.say);
  }
}

void WindowPrinter::Waiting(Wait what, int seconds, int limit) {
  std::string text;
  if (what == Wait::BlockRequest && last_block_ > 0) {
    // The boot block's silence after a block: it goes again when the wait runs out.
    text = "  no answer to block " + std::to_string(last_block_) + " for " + std::to_string(seconds) +
           " s, sending it again in " + std::to_string(limit - seconds) + " s";
  } else {
    text = "  " + std::string(WaitText(what)) + " (" + std::to_string(seconds) + " s of " + std::to_string(limit) + " s)";
  }
  // On a terminal the line counts up in place; piped, the first second and every tenth are told,
  // and a wait asked again at once (the application is asked three times) is told once.
  if (terminal_) {
    Transient(text);
  } else if ((seconds == 1 || seconds % 10 == 0) && text != last_line_) {
    Line(text);
  }
}

void WindowPrinter::LineWait(int seconds, int /*limit*/) {
  const std::string text = "  line lost, waiting for it to come back (" + std::to_string(seconds) + " s)";
  // Counted in place on a terminal; piped, every second is a line (the wait is short).
  if (terminal_) {
    Transient(text);
  } else {
    Line(text);
  }
}

void WindowPrinter::LineBack(double seconds) {
  char text[96];
  std::snprintf(text, sizeof text, "  line back after %.1f s, the upload goes on", seconds);
  Line(text);
}

// The window's estimate is the form's old formula; the command line gives the one measured for
// this program's own transfer instead, and no second one.
void WindowPrinter::UploadSize(std::int32_t blocks, unsigned baud, bool fast) {
  if (upload_size_shown_ == UploadSizeShown::Nothing) return;
  std::string text = "Upload will be " + std::to_string(blocks) + " blocks";
  if (upload_size_shown_ == UploadSizeShown::CountAndTime) {
    text += ", expected time " + MinutesSecondsText(TransferSeconds(blocks, baud, fast));
  }
  Say(kFile, text);
}

void WindowPrinter::BlockResent(std::int32_t n, std::int32_t /*total*/, ResendReason why) {
  ++resends_;
  const char* reason = why == ResendReason::Requested ? "the unit asked for it again"
                       : why == ResendReason::NoAnswer ? "no answer"
                       : why == ResendReason::LineBack ? "the line came back"
                                                       : "the unit's answer was not understood";
  Line("  block " + std::to_string(n) + " sent again (" + reason + "); " + std::to_string(resends_) +
       (resends_ == 1 ? " resend" : " resends") + " so far");
}

void WindowPrinter::ShowBlock(std::int32_t n, std::int32_t total) {
  last_block_ = n;
  const auto now = rate_clock ? rate_clock() : std::chrono::steady_clock::now();
  if (first_block_ < 0 || n < first_block_) {  // a new transfer
    first_block_ = n;
    first_block_time_ = now;
    recent_.clear();
  }
  // While the blocks go, the rate is measured over the last seconds of blocks: a stall (a block
  // sent again after a wait) is forgotten once the blocks flow again. The last block gives the
  // measured rate of the whole transfer.
  recent_.emplace_back(now, n);
  while (recent_.size() > 1 && now - recent_.front().first > kRateWindow) recent_.pop_front();
  const bool last = n == total && n > first_block_;
  const auto since = last ? std::make_pair(first_block_time_, first_block_) : recent_.front();
  const double secs = std::chrono::duration<double>(now - since.first).count();
  // Until half a second of blocks has gone, the rate is not known yet.
  const double rate = secs > 0.5 || (last && secs > 0) ? (n - since.second) / secs : 0.0;
  const double left = rate > 0 ? (total - n) / rate : 0.0;
  char rate_text[80] = "-- blocks/s, --:-- left";
  if (rate > 0 && last) {
    std::snprintf(rate_text, sizeof rate_text, "%.1f blocks/s, %.1f ms/block", rate, 1000.0 / rate);
  } else if (rate > 0) {
    std::snprintf(rate_text, sizeof rate_text, "%.1f blocks/s, %.1f ms/block, %d:%02d left", rate, 1000.0 / rate,
                  static_cast<int>(left) / 60, static_cast<int>(left) % 60);
  }
  if (terminal_) {
    const int width = 30;
    const int filled = total > 0 ? n * width / total : 0;
    char buf[200];
    std::snprintf(buf, sizeof buf, "[%-*s] %d/%d blocks  %s", width,
                  std::string(static_cast<std::size_t>(filled), '#').c_str(), static_cast<int>(n),
                  static_cast<int>(total), rate_text);
    Transient(buf);
  } else if (n == total || n - last_plain_block_ >= 500 || last_plain_block_ < 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "  block %d of %d (%s)", static_cast<int>(n), static_cast<int>(total), rate_text);
    Line(buf);
    last_plain_block_ = n;
  }
}

void WindowPrinter::Finish() {
  if (bar_on_) {
    out_ << "\n";
    bar_on_ = false;
  }
  out_ << std::flush;
}

}  // namespace tvu
