#pragma once
// The main window Form1 over Win32: a view of TForm1's control models. Buttons call TForm1's
// handlers, a 50 ms timer calls Timer1Timer, and after every handler and tick Render() copies
// every model property into its child window. The controls keep their design places, scaled by
// the system's DPI and to fill the window.
// Before windows.h, which defines the serial driver's codes (IE_, CE_, EV_) as macros.
#include "serial/comm_driver.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/tform1.h"
#include "win32/control_views.h"
#include "win32/form2_dialog.h"

namespace tvu::win32 {

inline constexpr const char* kForm1Class = "TVUflashForm1";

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
  Form2Dialog& file_chooser() { return *form2_; }
  // The child window of a control of the design (nullptr for an unknown name).
  HWND ControlWindow(const std::string& name) const;
  // Where the capture log is written (shown under Label11 while capture is on) and the file
  // being sent (in the upload panel): not controls of the design.
  HWND CaptureWhereWindow() const { return capture_where_view_->hwnd(); }
  HWND UploadFileWindow() const { return upload_file_view_->hwnd(); }
  // The help topic shown last (tests), empty before.
  const std::string& LastHelpTopic() const { return last_help_topic_; }

  // Runs once the window's start-up (FormActivate) is done, before the first tick.
  std::function<void()> on_activated;
  // Why the port did not open (the device tried, the system's reason, what to do): shown in the
  // error box after the window's own report when a run ends because the port did not open.
  std::function<std::vector<std::string>()> port_problem;
  // Whether the window's end ends the message loop (the program); tests keep theirs going.
  bool quit_on_destroy = true;
  // Opens a help topic file; unset: the user's browser.
  std::function<void(const std::string& path)> open_help;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void BuildViews();
  void Activate();
  void Click(void (TForm1::*handler)());
  void Tick();
  void ShowError(const std::string& message);
  void ShowWarning(const std::string& message);
  bool AskYesNo(const std::string& question);
  void ShowHelp(int context);
  void Relayout();
  void RenderCapture();
  void RenderUploadFile();
  void ReportPortProblem(RunEnd before);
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
  TLabel capture_where_;   // the capture log's path
  ControlView* capture_where_view_ = nullptr;
  TLabel upload_file_;     // the file being sent
  ControlView* upload_file_view_ = nullptr;
  bool activated_ = false;
  bool maximized_once_ = false;
  bool focus_given_ = false;
  bool in_tick_ = false;
  bool in_close_event_ = false;
  bool close_requested_ = false;
  std::string shown_caption_;
};

}  // namespace tvu::win32
