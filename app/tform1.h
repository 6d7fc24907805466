#pragma once
// TForm1: the main window's logic without widgets. It owns the controls (as models), the serial
// port component Serial1, the capture log, the run variables and the engine; its handlers only
// set panels, texts and run variables and store a state, and the timer's ticks do the work.
// The Qt view and the command line drive the same handlers in the same order.
#include <functional>
#include <memory>
#include <string>

#include "app/edition.h"
#include "app/tform2.h"
#include "base/clock.h"
#include "capture/capture_log.h"
#include "engine/engine.h"
#include "serial/tserial.h"
#include "session/run_context.h"
#include "session/run_vars.h"
#include "ui/form1_controls.h"

namespace tvu {

inline constexpr const char* kApplicationTitle = "Tarvine Flash Device Upload";

struct Form1Setup {
  CommDriver* driver = nullptr;     // required
  Clock* clock = nullptr;           // required
  std::string program_path;         // the program file's full path (for DataDir)
  std::string data_dir_override;    // --data-dir
  std::string settings_dir;         // where TVUflash.set lives (empty: the per-user settings dir)
};

class TForm1 {
 public:
  explicit TForm1(const Form1Setup& setup);
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // --- hooks the front end fills in ---
  // A modal error box (serial component's boxes, errors caught at a handler or tick).
  std::function<void(const std::string& message)> ShowError;
  // Shows the file chooser modally; returns when it closed (Form2.ModalResult tells how).
  std::function<void()> ShowForm2Modal;
  // The help engine: shows the topic of a context number.
  std::function<void(int context)> ShowHelp;
  // Closes the main window (the program ends).
  std::function<void()> CloseWindow;
  // Step 1 of every tick: let the window process its messages.
  std::function<void()> ProcessMessages;

  // --- handlers ---
  void FormActivate();      // once, when the window first becomes active
  void Btn2UploadClick();
  void BtnBootClick();
  void BtnCableClick();
  void BtnChooseFileClick();
  void BtnStartRunClick();
  void BtnGoOnClick();
  void BtnRepeatUploadClick();
  void BtnBackToStartClick();
  void BtnHelpClick();
  void BtnCloseClick();
  void BtnCaptureFileClick();
  void Timer1Timer();
  void ReadMessage();

  void LoadPortSettings();
  void SavePortSettings();

  // Runs a handler, reporting an error it raises through ShowError (the window framework's
  // default error report); returns false when it failed.
  bool Guarded(const std::function<void()>& handler);

  bool TimerEnabled() const { return timer_enabled_; }
  bool Activated() const { return activated_; }

  Form1Controls ui;
  RunVars v;
  std::unique_ptr<TSerial> Serial1;
  std::unique_ptr<CaptureLog> capture;
  std::unique_ptr<TForm2> Form2;
  std::unique_ptr<RunContext> ctx;
  std::unique_ptr<Engine> engine;
  ShortText SavedPort;

 private:
  // The capture button's caption and Label11 as the log's state is.
  void ShowCaptureState();

  Clock& clock_;
  std::string program_path_;
  std::string data_dir_override_;
  bool timer_enabled_ = false;
  bool activated_ = false;
};

}  // namespace tvu
