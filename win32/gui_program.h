#pragma once
// The desktop program on Windows put together: the Windows serial driver, the set-up both
// windows share (the window logic TForm1, --record and --on-record) and its Win32 window.
#include <memory>
#include <string>
#include <vector>

#include "serial/comm_driver.h"
#include "app/tform1.h"
#include "app/window/window_options.h"
#include "app/window/window_program.h"
#include "serial/win/win_comm_driver.h"

namespace tvu::win32 {

class Form1Window;
class StationWindow;

// The window program's options, the same as the Qt window's (app/window/window_options.h).
using GuiOptions = WindowOptions;

// What the Win32 window offers beyond the common options: "/?" as Windows programs take it. It
// has no pseudo-terminal for a virtual unit, and no toolkit that takes words of its own.
inline constexpr WindowHost kWin32WindowHost{.slash_question_is_help = true};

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
  WinCommDriver& driver() { return driver_; }

 private:
  void OpenStation();

  GuiOptions options_;
  WinCommDriver driver_;
  std::unique_ptr<WindowProgram> core_;
  std::unique_ptr<Form1Window> window_;
  // The station view opened from the window's system menu (never in production mode).
  std::unique_ptr<StationWindow> station_;
};

}  // namespace tvu::win32
