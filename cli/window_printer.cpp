#include "cli/window_printer.h"

#include <cstdio>

#include "engine/progress_texts.h"

namespace tvu {
namespace {

bool IsBlockProgressText(const std::string& s) { return KindOfHistoryLine(s) == HistoryLine::BlockProgress; }

// The texts the window overwrites as a transfer counts up.
bool IsProgressText(const std::string& s) {
  const HistoryLine kind = KindOfHistoryLine(s);
  return kind == HistoryLine::BlockProgress || kind == HistoryLine::LineProgress;
}

}  // namespace

void WindowPrinter::Line(const std::string& text) {
  if (bar_on_) {
    out_ << "\r\033[K";
    bar_on_ = false;
  }
  out_ << text << std::endl;  // scripts follow the run line by line
}

void WindowPrinter::Prime(const Form1Controls& ui) {
  // LblConvJP3 keeps one caption and only shows or hides: it is not primed, so it prints when shown.
  for (const TLabel* l : {&ui.Label12, &ui.Label8, &ui.Label15, &ui.Label2, &ui.Label4, &ui.Label10, &ui.Label19,
                          &ui.Label1, &ui.Label16}) {
    shown_[l->name] = l->caption;
  }
}

void WindowPrinter::Transient(const std::string& text) {
  if (!terminal_) return;
  out_ << "\r\033[K" << text << std::flush;
  bar_on_ = true;
}

void WindowPrinter::Update(const Form1Controls& ui) {
  // History lines: the last line may be overwritten by the progress counters. The block counter
  // is shown by the progress line instead.
  const auto& lines = ui.FUpHist.lines;
  if (lines.size() < history_lines_) history_lines_ = 0;  // the whole text was replaced
  for (std::size_t i = history_lines_; i < lines.size(); ++i) {
    if (i + 1 == lines.size() && IsProgressText(lines[i])) break;
    if (KindOfHistoryLine(lines[i]) == HistoryLine::Placeholder || IsBlockProgressText(lines[i])) continue;
    Line("  " + lines[i]);
    history_last_ = lines[i];
  }
  history_lines_ = lines.size();
  if (!lines.empty() && IsProgressText(lines.back())) {
    history_lines_ = lines.size() - 1;
  }

  // A label shows when it and the panels around it are visible.
  const bool main = ui.MainBox.visible, run = main && ui.RunBox.visible, factory = ui.FactoryBox.visible;
  const std::pair<const TLabel*, bool> labels[] = {
      {&ui.Label12, main}, {&ui.Label8, main},     {&ui.Label15, run}, {&ui.Label2, run},
      {&ui.Label4, run},   {&ui.Label10, run},     {&ui.Label19, factory}, {&ui.Label1, factory},
      {&ui.LblConvJP3, factory}, {&ui.Label16, factory}};
  for (const auto& [l, panel_shown] : labels) {
    const std::string text = l->visible && panel_shown ? l->caption : std::string();
    auto& old = shown_[l->name];
    if (text == old) continue;
    old = text;
    if (text.empty() || IsProgressText(text) || reported_.count(text) > 0) continue;
    // The label often repeats the history line just printed ("Erasing...").
    if (text == history_last_ || text + "..." == history_last_ || text == history_last_ + "...") continue;
    const auto own = words_.find(text);
    if (own == words_.end()) {
      Line(text);
    } else if (!own->second.empty()) {
      Line(own->second);
    }
  }
}

void WindowPrinter::Waiting(std::string_view waiting_for, int seconds, int limit) {
  std::string text;
  if (waiting_for == "waiting for SEND BLOCK message" && last_block_ > 0) {
    // The boot block's silence after a block: it goes again when the wait runs out.
    text = "  no answer to block " + std::to_string(last_block_) + " for " + std::to_string(seconds) +
           " s, sending it again in " + std::to_string(limit - seconds) + " s";
  } else {
    text = "  " + std::string(waiting_for) + " (" + std::to_string(seconds) + " s of " + std::to_string(limit) + " s)";
  }
  // On a terminal the line counts up in place; piped, the first second and every tenth are told.
  if (terminal_) {
    Transient(text);
  } else if (seconds == 1 || seconds % 10 == 0) {
    Line(text);
  }
}

void WindowPrinter::LineWaiting(int seconds, int /*limit*/) {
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

void WindowPrinter::BlockResent(std::int32_t n, std::int32_t /*total*/, ResendReason why) {
  ++resends_;
  const char* reason = why == ResendReason::Requested ? "the unit asked for it again"
                       : why == ResendReason::NoAnswer ? "no answer"
                       : why == ResendReason::LineBack ? "the line came back"
                                                       : "the unit's answer was not understood";
  Line("  block " + std::to_string(n) + " sent again (" + reason + "); " + std::to_string(resends_) +
       (resends_ == 1 ? " resend" : " resends") + " so far");
}

void WindowPrinter::BlockSent(std::int32_t n, std::int32_t total) {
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
