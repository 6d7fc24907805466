#pragma once
// What a view of Form1 does the same in every window toolkit: the controls in the design's
// order and the handler of each button, the form's hooks, the guards around ticks and clicks,
// the report of a port that did not open, and the window's own lines that are not controls of
// the design (where the capture log goes, the device of the port, the file being sent, the Stop of
// the wait for a lost line, the virtual unit). A view makes one widget per control, draws
// the models after every handler and tick, and forwards its timer and clicks here.
#include <functional>
#include <string>
#include <vector>

#include "app/tform1.h"
#include "ui/controls.h"

namespace tvu {

using Form1Handler = void (TForm1::*)();

// The handler a button of the design calls (nullptr for a button without one).
Form1Handler Form1HandlerFor(const std::string& button);

// The device a COM port number names, as the port map gives it, and whether it is there.
struct PortDevice {
  std::string device;  // empty: the number names none
  bool present = false;
};

// Makes the view of each control, called in the design's order (later controls lie above
// earlier ones); a control's parent always comes before it.
class Form1ViewBuilder {
 public:
  virtual ~Form1ViewBuilder() = default;
  virtual void Label(TLabel& label) = 0;
  virtual void Picture(TPicture& picture) = 0;
  virtual void Memo(TMemo& memo) = 0;
  virtual void Box(TGroupBox& box) = 0;
  virtual void Combo(TComboBox& combo) = 0;
  virtual void Gauge(TGauge& gauge) = 0;
  // `click` is what the button does, guarded and drawn after.
  virtual void Button(TButton& button, std::function<void()> click) = 0;
  // A text field the operator types into (the unit's serial number); its view writes what is
  // typed into the model.
  virtual void Edit(TEdit& edit) { (void)edit; }
};

// What the view does for the form.
struct Form1ViewHooks {
  std::function<void(const std::string& message)> show_error;
  std::function<void(const std::string& message)> show_warning;
  std::function<bool(const std::string& question)> ask_yes_no;
  std::function<void()> show_file_chooser;  // modal
  std::function<void(int context)> show_help;
  std::function<void()> process_messages;   // the first step of every tick
  std::function<void()> close;              // closes the window (the form asked for it)
  std::function<void()> render;             // draws every model
  std::function<void()> start_timer;        // the 50 ms ticks begin
  // Calls the handler once the tick under way has ended.
  std::function<void(Form1Handler)> click_after_tick;
};

class Form1ViewCore {
 public:
  // `arrow` leads the lines that point at a place ("→ " where the window's texts are Unicode).
  Form1ViewCore(TForm1& form, Form1ViewHooks hooks, std::string arrow);
  // The logic outlives the window: its hooks must not reach a destroyed view.
  ~Form1ViewCore();
  Form1ViewCore(const Form1ViewCore&) = delete;
  Form1ViewCore& operator=(const Form1ViewCore&) = delete;

  // Every control of the design, then the window's own lines.
  void BuildViews(Form1ViewBuilder& builder);

  // The first showing: the start-up, then the timer.
  void Activate();
  bool Activated() const { return activated_; }
  void Click(Form1Handler handler);
  void Tick();
  bool InTick() const { return in_tick_; }
  // Closed by the window's close box: the same as "&Close", so the capture log is closed and,
  // during an upload, the operator is asked first. False when the window stays.
  bool CloseBoxClicked();

  // Brings the window's own lines up to date with the form; the view calls it before it draws.
  void UpdateOwnLines();

  // The device of a COM port number, shown beside the port box. Unset: nothing is shown.
  std::function<PortDevice(int number)> describe_port;
  // Why the port did not open (the device tried, the system's reason, what to do): shown in the
  // error box after the window's own report when a run ends because the port did not open.
  std::function<std::vector<std::string>()> port_problem;
  // The records that wait for the factory's server ("records: 3 waiting for ..."); unset or
  // empty: the line is hidden.
  std::function<std::string()> records_waiting;
  // Runs once the window's start-up (FormActivate) is done, before the first tick.
  std::function<void()> on_activated;
  // Why the input chosen is refused (shown in the file line; the run stays where it was); empty:
  // it is taken. Unset: every input is.
  std::function<std::string(const std::string& path)> input_refusal;
  // Why Start Upload does not start the unit (shown in the port line); empty: it starts. Unset:
  // it always does.
  std::function<std::string()> start_refusal;

  // The unit's serial number field in the main panel: hidden unless the line asks for serials.
  void ShowSerialField(bool shown);
  TEdit& serial_field() { return serial_field_; }

  // In the window's top left corner: that COM1 is a virtual unit; empty: hidden.
  void SetVirtualUnitNote(const std::string& text);

  // The window's own lines (not controls of the design), by the names their views get.
  static constexpr const char* kCaptureWhere = "CaptureWhere";
  static constexpr const char* kPortDevice = "PortDevice";
  static constexpr const char* kUploadFile = "UploadFile";
  static constexpr const char* kLineStop = "LineStop";
  static constexpr const char* kVirtualUnit = "VirtualUnit";
  static constexpr const char* kRecordsWaiting = "RecordsWaiting";
  static constexpr const char* kSerialLabel = "UnitSerialLabel";
  static constexpr const char* kSerialField = "UnitSerial";
  const TLabel& capture_where() const { return capture_where_; }
  const TLabel& port_device() const { return port_device_; }
  const TButton& line_stop() const { return line_stop_; }
  const TLabel& virtual_unit() const { return virtual_unit_; }
  const TLabel& records_waiting_line() const { return records_waiting_; }

 private:
  void Render();
  void ReportPortProblem(RunEnd before);
  void StopLineWait();
  // The chooser closed with OK on an input that is refused: as if it had been cancelled.
  void RefuseChosenInput();
  void UpdateCaptureWhere();
  void UpdatePortDevice();
  void UpdateUploadFile();
  void UpdateLineWait();
  void UpdateRecordsWaiting();

  TForm1& form_;
  Form1ViewHooks hooks_;
  std::string arrow_;
  TLabel capture_where_;   // the capture log's path, while capture is on
  TLabel port_device_;     // the device of the selected COM port
  std::string described_port_;  // the port box text port_device_ was made for
  TLabel upload_file_;     // the file being sent
  // While a line lost in the block transfer is waited for: the button that ends the wait.
  TButton line_stop_;
  TLabel virtual_unit_;    // the unit behind COM1 is a virtual one
  TLabel records_waiting_; // below the buttons: records the factory's server has not taken yet
  TLabel serial_label_;    // "Unit S/N:" and the field the serial is typed or scanned into
  TEdit serial_field_;
  bool activated_ = false;
  bool in_tick_ = false;
  bool in_close_event_ = false;
  bool close_requested_ = false;
};

}  // namespace tvu
