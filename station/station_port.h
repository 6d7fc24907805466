#pragma once
// One port of a station: its own driver, window logic, run variables, capture log and data
// directory, stepped by the station's one timer. Around the window's handlers it is a small state
// machine that acts as the operator at the bench would: open the port, choose the block file,
// Start Upload and wait for a unit (a port with no unit yet keeps repeating the handshake), follow
// the upload, take the unit's outcome, then the next unit on the same port through Repeat Upload.
// A port that is lost is opened again as soon as it comes back.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/tform1.h"
#include "session/run_events.h"
#include "station/port_line.h"
#include "station/quiet_operator.h"
#include "station/serial_gate.h"
#include "station/serial_source.h"

namespace tvu {

enum class PortPhase : std::uint8_t {
  Opening,    // the port is being opened and the block file chosen
  Serial,     // the next unit's serial number is asked for
  Waiting,    // Start Upload given: the handshake is repeated until a unit answers
  Erasing,    // the unit answered; "GO" and the flash erase
  Sending,    // the blocks
  Closing,    // "UPLOAD DONE" and the unit's thanks
  Checking,   // the unit restarts and is asked for its flash checksum
  Reopening,  // the port was lost; it is tried again every second
  Done,       // every unit asked for is done (or the port could not be used)
};

const char* PortPhaseName(PortPhase phase);

// What the display shows of a port.
struct PortStatus {
  std::string label;
  int unit = 1;               // the unit being done (1-based); the last one once the port is done
  PortPhase phase = PortPhase::Opening;
  std::int32_t block = 0;
  std::int32_t blocks = 0;
  double rate = 0;            // blocks per second, measured over this unit's transfer so far
  std::int32_t resends = 0;   // of the unit in progress
  std::string last_result;    // the result word of the last finished unit; empty before the first
  int ok = 0;
  int failed = 0;
  bool check_cable = false;   // its units keep struggling: the cable or adapter is suspect
};

class StationPort;

// What a station does with what its ports report.
class StationListener {
 public:
  virtual ~StationListener() = default;
  // Something happened on a port that a plain log shows as one line; a `lasting` one (the port
  // lost or back, the port done) stays on a terminal's display too.
  virtual void PortEvent(const PortStatus& port, const std::string& text, bool lasting) = 0;
  // An error the window would show in a message box.
  virtual void PortError(const PortStatus& port, const std::string& text) = 0;
  // -v: a line of the port's capture log, as it is made.
  virtual void PortTrace(const PortStatus& port, const std::string& line) = 0;
  // A unit's run on the port ended (before the port's counts and next step).
  virtual void UnitEnded(StationPort& port, const RunOutcome& outcome) = 0;
};

struct StationPortSetup {
  std::string label;
  // The port's window logic: data_dir_override is the port's own directory, limits hold on each
  // unit's transfer (the driver and the clock are the port's own).
  Form1Setup form;
  bool capture = false;       // the capture log, in the port's directory
  bool verbose = false;       // the capture log's lines traced to the listener as they are made
  std::function<void()> process_messages;  // the front end's loop: what is waiting is delivered
  std::string block_file;     // the upload block file every unit gets
  int baud = 38400;
  int count = 1;              // units to do on this port; 0: no end
  // Each unit's serial number is asked of `serials` before the unit (none: units have no serial)
  // and taken when `serial_gate` takes it; a port whose source has ended is done.
  SerialSource* serials = nullptr;
  SerialGate* serial_gate = nullptr;
};

class StationPort : public RunEvents {
 public:
  StationPort(StationPortSetup setup, PortLine& line, StationListener& listener);
  ~StationPort() override;
  StationPort(const StationPort&) = delete;
  StationPort& operator=(const StationPort&) = delete;

  // Activates the window, switches the capture log on when asked for and opens the port.
  void Start();
  // One tick of this port's timer, then whatever the operator does next.
  void Tick();
  // Ends the port (Ctrl-C or the end of the station): a unit in progress is reported as
  // stopped, the files, the capture log and the port are closed.
  void Stop();

  bool Done() const { return status_.phase == PortPhase::Done; }
  const PortStatus& status() const { return status_; }
  // The station suspects this port's cable or adapter: its live line says so.
  void SetCheckCable() { status_.check_cable = true; }
  const StationPortSetup& setup() const { return setup_; }
  const PortLine& line() const { return line_; }
  TForm1& form() { return q_->form; }
  // Milliseconds per block over this port's completed transfers (0 before the first).
  double MsPerBlock() const;
  // Why the port's last opening failed, in one line (empty once it opened): the window's report,
  // the device, the system's reason and what to do.
  const std::string& open_problem() const { return open_problem_; }
  // The serial number of the unit in progress (or the last one); empty when none is asked for.
  const std::string& unit_serial() const { return unit_serial_; }
  // When the unit in progress (or the last one) began: the unit answered, or the port was opened.
  std::chrono::system_clock::time_point unit_started() const { return unit_started_; }

  // Run events of this port's engine.
  void StateEntered(State from, State to) override;
  void BlockSent(std::int32_t number, std::int32_t total) override;
  void BlockResent(std::int32_t number, std::int32_t total, ResendReason why) override;
  void LineWaiting(int seconds, int limit) override;
  void LineBack(double seconds) override;

 private:
  using Clock = std::chrono::steady_clock;
  void Step();
  void OpenPort();
  void ChooseBlockFile();
  void StartUnit();
  // Asks the port's serial source for the next unit's serial; the unit starts once one is taken.
  void TakeSerial();
  void RunEnded();
  void FinishUnit(const RunOutcome& outcome);
  void NextUnit();
  // The port is gone (`what` says how): it is tried again every second.
  void PortGone(const std::string& what = "port lost");
  void Finish();
  // The run ended because the port did not open: its reason is kept in open_problem_.
  bool NoteOpenProblem();
  void Event(const std::string& text, bool lasting = false);
  bool CountReached() const;

  StationPortSetup setup_;
  PortLine& line_;
  StationListener& listener_;
  std::unique_ptr<CommDriver> driver_;
  std::unique_ptr<QuietOperator> q_;
  PortStatus status_;
  bool started_ = false;
  int announced_unit_ = 0;     // the unit whose wait the log has told of
  int idle_passes_ = 0;        // handshake passes no unit answered, since the last unit or loss
  bool unit_found_ = false;    // the unit in progress answered the handshake
  bool reopening_ = false;     // the port was lost and is being opened again
  bool errors_quiet_ = false;  // while reopening, the failed openings are not news
  Clock::time_point retry_at_{};
  Clock::time_point first_block_at_{};
  std::int32_t first_block_ = 0;
  std::int32_t last_plain_block_ = 0;
  double transfer_ms_ = 0;
  std::int64_t transfer_blocks_ = 0;
  std::chrono::system_clock::time_point unit_started_{};
  std::string open_problem_;
  std::string unit_serial_;
  int serial_unit_ = 0;        // the unit unit_serial_ was taken for
  // The last error the window logic reported (a block file it refused says why).
  std::string last_error_;
};

}  // namespace tvu
