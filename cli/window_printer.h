#pragma once
// Prints what the operator would read in the window as it changes (the status labels and the
// history lines), and, from the run's events, a progress line while blocks go (a bar on a
// terminal, plain lines otherwise) and, on a terminal, how long a wait has gone unanswered.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>

#include "session/run_events.h"
#include "ui/form1_controls.h"

namespace tvu {

// The window's captions that name its buttons, with the command line's own words for them (an
// empty text: the caption is not printed). The unit dialogue's status texts are not in it.
using CommandWords = std::map<std::string, std::string>;

class WindowPrinter : public RunEvents {
 public:
  WindowPrinter(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}
  // The clock of the rate measure (tests); unset: the steady clock.
  std::function<std::chrono::steady_clock::time_point()> rate_clock;
  // The command's own words in place of the window's button captions.
  void SetWords(CommandWords words) { words_ = std::move(words); }
  // `text` has been printed as an error: the window's status line saying the same is not
  // printed again.
  void ErrorReported(const std::string& text) { reported_.insert(text); }
  // Takes the captions the window starts with as already read (the design texts such as
  // "Port open" are not news). Call once after the window's activation.
  void Prime(const Form1Controls& ui);
  // Call after every handler and tick.
  void Update(const Form1Controls& ui);
  void Finish();

  // Run events.
  void BlockSent(std::int32_t number, std::int32_t total) override;
  void BlockResent(std::int32_t number, std::int32_t total, ResendReason why) override;
  void Waiting(std::string_view waiting_for, int seconds, int limit) override;
  void LineWaiting(int seconds, int limit) override;
  void LineBack(double seconds) override;

 private:
  void Line(const std::string& text);
  void Transient(const std::string& text);
  std::ostream& out_;
  bool terminal_;
  std::map<std::string, std::string> shown_;
  CommandWords words_;
  std::set<std::string> reported_;
  int resends_ = 0;
  int last_block_ = 0;
  std::size_t history_lines_ = 0;
  std::string history_last_;
  bool bar_on_ = false;
  int last_plain_block_ = -1;
  int first_block_ = -1;
  std::chrono::steady_clock::time_point first_block_time_{};
  static constexpr std::chrono::seconds kRateWindow{10};
  std::deque<std::pair<std::chrono::steady_clock::time_point, int>> recent_;  // (when, block) of late
};

}  // namespace tvu
