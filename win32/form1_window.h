#pragma once
// The main window Form1 over Win32: a view of TForm1's control models. The control list, the
// handlers, the guards around ticks and clicks and the window's own lines are the ones both
// windows share (app/window/form1_view_core.h); this view makes a child window per control, a
// 50 ms timer ticks the core, and after every handler and tick Render() copies every model
// property into its child window. The controls keep their design places, scaled by the system's
// DPI and to fill the window.
// Before windows.h, which defines the serial driver's codes (IE_, CE_, EV_) as macros.
#include "serial/comm_driver.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/tform1.h"
#include "app/window/form1_view_core.h"
#include "win32/control_views.h"
#include "win32/form2_dialog.h"

namespace tvu::win32 {

inline constexpr const wchar_t* kForm1Class = L"TVUflashForm1";

class Form1Window {
 public:
  Form1Window(TForm1& form, std::string help_dir);
  ~Form1Window();
  Form1Window(const Form1Window&) = delete;
  Form1Window& operator=(const Form1Window&) = delete;

  // Shows the window; the first showing runs the start-up (FormActivate) and starts the timer.
  void Show(int show_command);
  // Copies every model property into its child window.
  void Render();

  HWND hwnd() const { return hwnd_; }
  TForm1& form() { return form_; }
  // The view's shared part, for the checks the program's options ask for.
  Form1ViewCore& view_core() { return core_; }
  Form2Dialog& file_chooser() { return *form2_; }
  // The child window of a control of the design or of one of the window's own lines (nullptr
  // for an unknown name).
  HWND ControlWindow(const std::string& name) const;
  // The window's own lines, not controls of the design: where the capture log is written (under
  // Label11 while capture is on), the file being sent (in the upload panel), the device of the
  // selected COM port (beside the port box), the Stop of the wait for a lost line (in the upload
  // panel) and the note that COM1 is a virtual unit.
  HWND CaptureWhereWindow() const { return ControlWindow(Form1ViewCore::kCaptureWhere); }
  HWND UploadFileWindow() const { return ControlWindow(Form1ViewCore::kUploadFile); }
  HWND PortDeviceWindow() const { return ControlWindow(Form1ViewCore::kPortDevice); }
  HWND LineStopWindow() const { return ControlWindow(Form1ViewCore::kLineStop); }
  HWND VirtualUnitWindow() const { return ControlWindow(Form1ViewCore::kVirtualUnit); }
  void SetVirtualUnitNote(const std::string& text) { core_.SetVirtualUnitNote(text); }
  // The help topic shown last (tests), empty before.
  const std::string& LastHelpTopic() const { return last_help_topic_; }

  // Runs once the window's start-up (FormActivate) is done, before the first tick.
  std::function<void()> on_activated;
  // The device of a COM port number, shown beside the port box. Unset: nothing is shown.
  std::function<PortDevice(int number)> describe_port;
  // Why the port did not open (the device tried, the system's reason, what to do): shown in the
  // error box after the window's own report when a run ends because the port did not open.
  std::function<std::vector<std::string>()> port_problem;
  // The records waiting for the factory's server, one line under the buttons; unset: none.
  std::function<std::string()> records_waiting;
  // Whether the window's end ends the message loop (the program); tests keep theirs going.
  bool quit_on_destroy = true;
  // Opens a help topic file; unset: the user's browser.
  std::function<void(const std::string& path)> open_help;
  // The window's system menu offers the station view (Alt+Space, then T); unset: no entry.
  std::function<void()> open_station;
  // Called every `interval_ms` while the window is there (the --on-record hooks are looked at).
  void CallEvery(int interval_ms, std::function<void()> call);

 private:
  class Builder;
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void ShowError(const std::string& message);
  void ShowWarning(const std::string& message);
  bool AskYesNo(const std::string& question);
  void ShowHelp(int context);
  void Relayout();
  bool Close();

  TForm1& form_;
  std::string help_dir_;
  std::string last_help_topic_;
  HWND hwnd_ = nullptr;
  std::unique_ptr<Form2Dialog> form2_;
  ViewSet views_;
  DesignScale scale_;
  double dpi_factor_ = 1.0;
  POINT origin_{0, 0};
  bool rescaled_ = true;
  bool maximized_once_ = false;
  bool focus_given_ = false;
  std::string shown_caption_;
  Form1Handler deferred_click_ = nullptr;  // waits for the tick under way to end
  std::function<void()> every_;
  Form1ViewCore core_;
};

}  // namespace tvu::win32
