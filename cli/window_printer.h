#pragma once
// Prints what the operator would read in the window as it changes: the status labels and the
// history lines, and a progress bar while blocks go (on a terminal; plain lines otherwise).
#include <chrono>
#include <map>
#include <ostream>
#include <string>

#include "ui/form1_controls.h"

namespace tvu {

class WindowPrinter {
 public:
  WindowPrinter(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}
  // Takes the captions the window starts with as already read (the design texts such as
  // "Port open" are not news). Call once after the window's activation.
  void Prime(const Form1Controls& ui);
  // Call after every handler and tick.
  void Update(const Form1Controls& ui, int block_number, int block_total);
  void Finish();

 private:
  void Line(const std::string& text);
  void Progress(int block_number, int block_total);
  std::ostream& out_;
  bool terminal_;
  std::map<std::string, std::string> shown_;
  std::size_t history_lines_ = 0;
  std::string history_last_;
  bool bar_on_ = false;
  int last_plain_block_ = -1;
  int last_block_ = -1;
  int first_block_ = -1;
  std::chrono::steady_clock::time_point first_block_time_{};
};

}  // namespace tvu
