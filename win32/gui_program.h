#pragma once
// The desktop program on Windows put together: the Windows serial driver, the window logic
// TForm1 and its Win32 window, and the record file of --record.
#include <memory>
#include <string>
#include <vector>

#include "serial/comm_driver.h"
#include "app/tform1.h"
#include "base/clock.h"
#include "record/record_file.h"
#include "serial/win/win_comm_driver.h"

namespace tvu {
class RunRecordWriter;
}

namespace tvu::win32 {

class Form1Window;

struct GuiOptions {
  std::string data_dir;        // --data-dir
  bool fast_transfer = false;  // --fast: each block request is answered when it arrives
  std::string record;          // --record FILE: one JSON line per unit run
  bool version = false;        // --version
  std::string settings_dir;    // where TVUflash.set lives (empty: the per-user settings directory)
  std::string program_path;    // the program file (the portable data directory, the help topics)
};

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

  TForm1& form() { return *form_; }
  Form1Window& window() { return *window_; }
  WinCommDriver& driver() { return driver_; }

 private:
  WinCommDriver driver_;
  SystemClock clock_;
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<RecordFile> record_file_;
  std::unique_ptr<RunRecordWriter> record_writer_;
  std::unique_ptr<Form1Window> window_;
};

}  // namespace tvu::win32
