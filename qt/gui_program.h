#pragma once
// The desktop program put together: the host serial driver, the window logic TForm1 and its
// window, and with --simulate a virtual unit on a pseudo-terminal inside the process.
#include <memory>
#include <string>
#include <vector>

#include "app/tform1.h"
#include "base/clock.h"
#include "record/record_file.h"
#include "record/record_hook.h"

class QTimer;
#include "serial/qt/qt_comm_driver.h"

namespace tvu::sim {
class PtyUnit;
}

namespace tvu::gui {

class Form1Window;
class RunRecordWriter;

struct GuiOptions {
  std::string data_dir;           // --data-dir
  bool simulate = false;          // --simulate: COM1 is a virtual unit in this process
  bool simulate_jumpers = false;  // --simulate-jumpers: the virtual unit has the bootstrap jumpers fitted
  bool sim_pacing = true;         // the virtual unit's bytes take their time on the line
  bool fast_transfer = false;     // --fast: each block request is answered when it arrives
  std::string settings_dir;       // where TVUflash.set lives (empty: the per-user settings directory)
  std::string program_path;       // the program file (for the portable data directory)
  std::string screenshot_dir;     // hidden: drive a tour of the window and save its pictures here
  bool version = false;           // --version: print the version and end
  std::string record;             // --record FILE: one JSON line per unit run
  std::string on_record;          // --on-record COMMAND: run after each unit's record
  double on_record_timeout = 30;  // --on-record-timeout SECONDS
  int reconnect_within = 30;      // --reconnect-within SECONDS: wait for a line lost in the block transfer
};

// Parses the command line; on a mistake returns false with the text to show in `error`.
// `help` is set for --help.
// The application object's settings: its name, desktop entry and icon. No display name is
// set: the platform would append it to every window title, and the window's caption is exactly
// the one the window logic gives.
void SetUpApplication();

bool ParseGuiOptions(const std::vector<std::string>& args, GuiOptions& out, std::string& error, bool& help);
std::string GuiUsage();

class GuiProgram {
 public:
  explicit GuiProgram(const GuiOptions& options);
  ~GuiProgram();
  GuiProgram(const GuiProgram&) = delete;
  GuiProgram& operator=(const GuiProgram&) = delete;

  TForm1& form() { return *form_; }
  Form1Window& window() { return *window_; }
  sim::PtyUnit* unit() { return unit_.get(); }
  // Replaces the virtual unit (for example by one with the jumpers fitted); COM1 names it.
  void StartVirtualUnit(bool jumpers_fitted, bool pacing);
  // The virtual unit's line drops when its `after_block`-th block has arrived and comes back
  // after `gap_seconds` on a new pseudo-terminal, which COM1 then names.
  void DropVirtualLine(int after_block, double gap_seconds);

 private:
  GuiOptions options_;
  std::unique_ptr<sim::PtyUnit> unit_;
  QtCommDriver driver_;
  SystemClock clock_;
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<Form1Window> window_;
  std::unique_ptr<RecordFile> record_file_;
  std::unique_ptr<RecordHook> record_hook_;
  std::unique_ptr<QTimer> hook_timer_;  // takes the hooks that ended
  std::unique_ptr<RunRecordWriter> record_writer_;
};

}  // namespace tvu::gui
