#pragma once
// The desktop program put together: the host serial driver, the window logic TForm1 and its
// window, and with --simulate a virtual unit on a pseudo-terminal inside the process.
#include <memory>
#include <string>
#include <vector>

#include "app/tform1.h"
#include "app/window/window_options.h"
#include "app/window/window_program.h"

class QTimer;
#include "serial/qt/qt_comm_driver.h"

namespace tvu::sim {
class PtyUnit;
}

namespace tvu::gui {

class Form1Window;
class StationWindow;

// The window program's options, the same as the Win32 window's (app/window/window_options.h).
using GuiOptions = WindowOptions;

// What the Qt window offers beyond the common options: the toolkit's own words, a virtual unit.
inline constexpr WindowHost kQtWindowHost{.toolkit_takes_other_words = true, .virtual_unit = true};

// The application object's settings: its name, desktop entry and icon. No display name is
// set: the platform would append it to every window title, and the window's caption is exactly
// the one the window logic gives.
void SetUpApplication();

// Parses the command line; on a mistake returns false with the text to show in `error`.
// `help` is set for --help.
bool ParseGuiOptions(const std::vector<std::string>& args, GuiOptions& out, std::string& error, bool& help);
std::string GuiUsage();

class GuiProgram {
 public:
  explicit GuiProgram(const GuiOptions& options);
  ~GuiProgram();
  GuiProgram(const GuiProgram&) = delete;
  GuiProgram& operator=(const GuiProgram&) = delete;

  TForm1& form() { return core_->form(); }
  Form1Window& window() { return *window_; }
  sim::PtyUnit* unit() { return unit_.get(); }
  // Replaces the virtual unit (for example by one with the jumpers fitted); COM1 names it.
  void StartVirtualUnit(bool jumpers_fitted, bool pacing);
  // The virtual unit's line drops when its `after_block`-th block has arrived and comes back
  // after `gap_seconds` on a new pseudo-terminal, which COM1 then names.
  void DropVirtualLine(int after_block, double gap_seconds);
  // The station view beside the form (the main window's "Station view…", Ctrl+Shift+S).
  StationWindow& OpenStationView();
  StationWindow* station() { return station_.get(); }

 private:
  GuiOptions options_;
  std::unique_ptr<sim::PtyUnit> unit_;
  QtCommDriver driver_;
  std::unique_ptr<WindowProgram> core_;
  std::unique_ptr<Form1Window> window_;
  std::unique_ptr<QTimer> hook_timer_;  // takes the hooks that ended
  std::unique_ptr<StationWindow> station_;
};

}  // namespace tvu::gui
