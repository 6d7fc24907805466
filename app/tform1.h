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
#include "app/window_presenter.h"
#include "base/clock.h"
#include "capture/capture_log.h"
#include "engine/engine.h"
#include "engine/phases.h"
#include "serial/tserial.h"
#include "engine/run_context.h"
#include "session/run_display_tee.h"
#include "session/run_limits.h"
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
  // Whether an opened port is remembered in commsUP.txt. The command line reaching a device by
  // its path (through COM1 of the port map) has no COM number to remember.
  bool remember_port = true;
  // Fast transfer (--fast): in the block dialogue each request of the unit is answered when it
  // arrives instead of at the next 50 ms tick. Off, as the program always worked.
  bool fast_transfer = false;
  // The port's name in the port reports: empty for "Com N"; the command line's device path.
  std::string port_name;
  // Limits on the block transfer; the window sets none.
  RunLimits limits{};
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
  // A modal warning box: something failed that the run goes on past (the remembered port could
  // not be written). Unset: nothing is shown.
  std::function<void(const std::string& message)> ShowWarning;
  // A modal question box with Yes and No; true for Yes. Unset: the answer is Yes.
  std::function<bool(const std::string& question)> AskYesNo;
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
  // The serial component's receive notification: takes what arrived into RxText and, with fast
  // transfer, lets the block dialogue act on a whole request line at once.
  void ReadMessage();

  // Fast transfer on or off (the setup's fast_transfer); takes effect from the next line.
  bool FastTransfer() const { return ctx->fast_transfer; }
  void SetFastTransfer(bool on) { ctx->fast_transfer = on; }

  void LoadPortSettings();
  // Rewrites commsUP.txt when the port changed; throws FileError when it cannot be written.
  void SavePortSettings();

  // What the engine and the handlers offer the operator to do next: the front ends follow a run
  // by these values, never by looking at a control.
  Offers Offered() const { return ctx->Offered(); }
  // A second display told everything the window's presenter is told (the command line's
  // printer); null: none.
  void AttachDisplay(RunDisplay* display) { display_.Attach(display); }
  // The main panel as "Software Upload" shows it, without opening a port: for a conversion
  // alone, whose estimate is for `baud`.
  void ShowMainPanelWithoutPort(std::uint16_t baud);
  // The port and the rate as an operator picks them in the opening panel's boxes.
  void ChoosePort(int number);
  void ChooseBaudRate(int baud);
  // Ends the run at once (a front end gives up on it: its line is gone, the program ends): no
  // state runs any more, and the outcome says `end` (None: the outcome stays as it is).
  void AbandonRun(RunEnd end);
  // No state is at work (the run waits for the operator or has ended).
  bool Idle() const { return v.RunState == State::Idle; }
  // The block file is ready and Start Upload may be clicked.
  bool ReadyToStart() const { return Idle() && Offered().start_upload; }
  // The port is open and an input file may be chosen.
  bool ReadyForInput() const { return Idle() && Offered().choose_file; }
  // The part of the work the run is in.
  Phase RunPhase() const { return PhaseOf(v.RunState); }

  // The screen says "DO NOT INTERRUPT UPLOAD": from Start Upload or Proceed until the unit has
  // thanked for the last block.
  bool UploadUnderway() const;
  // The unit's flash is being erased or written: from "GO" until "THANK YOU".
  bool FlashBeingWritten() const;

  // Runs a handler, reporting an error it raises through ShowError (the window framework's
  // default error report); returns false when it failed.
  bool Guarded(const std::function<void()>& handler);

  bool TimerEnabled() const { return timer_enabled_; }
  bool Activated() const { return activated_; }

  Form1Controls ui;
  // The one writer of `ui`.
  WindowPresenter presenter{ui};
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
  // The port states' SavePortSettings: a file that cannot be written is reported once and the
  // run goes on, since the port is open and the upload can be done.
  void RememberOpenedPort();

  // What the engine and the handlers tell: the presenter, then an attached display.
  RunDisplayTee display_{presenter};
  Clock& clock_;
  std::string program_path_;
  std::string data_dir_override_;
  bool remember_port_ = true;
  bool port_settings_failure_reported_ = false;
  bool timer_enabled_ = false;
  bool activated_ = false;
};

}  // namespace tvu
