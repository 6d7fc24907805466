#pragma once
// A station's run, whichever front end shows it: the command line's terminal display, the Qt
// window's tiles or the Win32 window's. The front end prepares the block file, opens the record
// file and gives each port its line; the run then owns the ports (a window logic each), the
// recorder of the units' records, the floor's figures, the forwarding of the records and the
// --on-record hook, and tells the front end what happens through a StationRunListener.
//
// Driving it (every call on the front end's one thread, the one whose loop delivers the ports'
// serial notifications):
//
//   StationRun run(std::move(setup), listener);  // nothing opens yet
//   run.Start();                                 // every port opens and waits for its unit
//   // every setup.tick (a QTimer, WM_TIMER, the command line's RunTicks):
//   if (!run.Tick()) { run.Stop(); /* every port is done */ }
//   // the operator's Stop button, or closing the window during a run:
//   run.Stop();                                  // units in progress end as `stopped` records
//   // a tile's own stop:
//   run.StopPort(i);
//
// Nothing in here blocks or loops: a tick steps every port once and returns. The one exception
// is FinishHooks(), which waits for --on-record commands still running; call it when the run is
// over (the destructor does the same). A run is run once: the next station run is a new
// StationRun (its figures start again from nought).
//
// The PortStatus a listener call names is the port's own (the same object as status(i), so a
// view finds its tile by address or by PortIndex), except for an --on-record failure, which
// names "LABEL unit N".
//
// What a view reads between ticks: status(i) (phase, unit, block n of m, rate, counts, the cable
// flag), result_line(i) (the last unit's result in the command line's own words, the reason a
// port did not open included), figures(), records_written(), forward_status() and any_failed().
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "forward/record_forwarder.h"
#include "record/record_file.h"
#include "record/record_hook.h"
#include "record/run_record.h"
#include "station/serial_gate.h"
#include "station/serial_rule.h"
#include "station/serial_source.h"
#include "station/station_figures.h"
#include "station/station_port.h"
#include "station/station_recorder.h"

namespace tvu {

struct StationRunSetup {
  // The upload block file every unit gets (the input converted once), at this line speed; units
  // per port (0: until stopped). They hold for every port: the ports' own setups need not say.
  std::string block_file;
  int baud = 38400;
  int count = 1;
  // The record file (the front end's; it outlives the run), or none.
  RecordFile* record = nullptr;
  // What every unit's record says beyond its outcome: program, version, host, baud, kind
  // ("main"), the input and its SHA-256, the signature. The port, device, its stable path and
  // USB serial are filled in per port.
  RecordSetup record_base;
  // Sends the record file's records on as they are written (--forward), or none. Made by the
  // front end before anything else (ParseForwardTarget and MakeRecordSink of forward/), so that
  // records that waited from an earlier run go first.
  std::unique_ptr<RecordForwarder> forwarder;
  // --on-record COMMAND (empty: none), its time limit, and the directory it runs in (the one the
  // station was started in: the window's file chooser changes the current one).
  std::string on_record;
  double on_record_timeout = kDefaultHookSeconds;
  std::string hook_directory;
  // How each unit's own serial number is had (no rule: none is asked for). With `ask`, the lines
  // typed on the front end's terminal (the command line's standard input, read without waiting),
  // or none: a window hands each tile's text to its port (serial_source(i)->Offer).
  SerialRule serials;
  SerialFeed::Refill serial_lines;
  // One entry per port: its label, window logic set-up, capture log, -v trace and the front
  // end's message loop (`process_messages`). block_file, baud and count are set from the above.
  std::vector<StationPortSetup> ports;
  // The ports' lines, in the same order: the front end's, living as long as the run.
  std::vector<PortLine*> lines;
  // The period of the front end's timer (50 ms as the window's Timer1; the command line's
  // --tick-ms).
  std::chrono::milliseconds tick{50};
};

// What a view shows of a station. Every call comes from inside Start(), Tick(), Stop() or
// StopPort(), on the front end's thread; none may call back into the run's Start, Tick or Stop.
class StationRunListener {
 public:
  virtual ~StationRunListener() = default;
  // Something happened on a port that a plain log shows as one line ("unit answered; erasing its
  // flash", "port lost; trying it again every second"); a `lasting` one stays on a terminal's
  // live display too.
  virtual void PortEvent(const PortStatus& port, const std::string& text, bool lasting) {
    (void)port, (void)text, (void)lasting;
  }
  // An error the window would show in a message box; also an --on-record command that failed
  // (then `port.label` is "COM3 unit 2" and the text begins "--on-record: ").
  virtual void PortError(const PortStatus& port, const std::string& text) { (void)port, (void)text; }
  // -v: a line of the port's capture log, as it is made.
  virtual void PortTrace(const PortStatus& port, const std::string& line) { (void)port, (void)line; }
  // A unit's run ended and is recorded: its record (in the record file unless RecordNotWritten
  // came just before) and its result line ("Result: success, verified ...", "Result: port did
  // not open: ..."). The port's counts are not yet updated: status().ok/failed count the units
  // before this one.
  virtual void UnitEnded(StationPort& port, const RunOutcome& outcome, const nlohmann::ordered_json& record,
                         const std::string& result_line) {
    (void)port, (void)outcome, (void)record, (void)result_line;
  }
  // The port's units keep struggling: its cable or adapter is suspect (said once per port; the
  // words: CableWarning(port.label)).
  virtual void CableSuspect(const PortStatus& port) { (void)port; }
  // The station's figures after a unit: "12 units, 41.3/h (last 10: 45.0/h), first-pass yield
  // 91.7 %"; figures() has them as numbers.
  virtual void FiguresChanged(const std::string& line) { (void)line; }
  // The record file did not take a unit's record: the station must not end in success.
  virtual void RecordNotWritten(const PortStatus& port, const std::string& why) { (void)port, (void)why; }
};

class StationRun : private StationListener, private StationNotes {
 public:
  // Makes every port's window logic; no port is opened until Start(). With a serial rule the
  // units the record file holds are read first (the --serials file too): throws FileError when
  // one cannot be read, std::regex_error for a pattern that is no regex.
  StationRun(StationRunSetup setup, StationRunListener& listener);
  ~StationRun() override;
  StationRun(const StationRun&) = delete;
  StationRun& operator=(const StationRun&) = delete;

  // Every port opens and begins waiting for its first unit; the figures' clock starts.
  void Start();
  // One timer tick of every port (and of the hooks). False once every port is done.
  bool Tick();
  // Ends the station (the Stop button, Ctrl-C, a window closed during the run): every unit in
  // progress ends as a `stopped` record, every port is closed and done.
  void Stop();
  // Ends one port the same way; the others go on.
  void StopPort(std::size_t i);

  bool started() const { return started_; }
  // Every port is done.
  bool done() const;

  std::size_t port_count() const { return ports_.size(); }
  StationPort& port(std::size_t i) { return *ports_.at(i); }
  const StationPort& port(std::size_t i) const { return *ports_.at(i); }
  const PortStatus& status(std::size_t i) const { return ports_.at(i)->status(); }
  // The index of the port a listener call names (port_count() for none of them).
  std::size_t PortIndex(const StationPort& port) const;
  std::size_t PortIndex(const PortStatus& status) const;
  // Every port's status, in the ports' order (the pointers stay valid for the run's life).
  std::vector<const PortStatus*> statuses() const;
  // The port's last unit's result line, or why the port could not be used; empty before.
  const std::string& result_line(std::size_t i) const { return result_lines_.at(i); }
  // Each unit's result word on the port, in order ("success", "timeout", "stopped", ...), and
  // the blocks sent again over all its units.
  const std::vector<std::string>& results(std::size_t i) { return recorder_.results(*ports_.at(i)); }
  int resends(std::size_t i) { return recorder_.resends(*ports_.at(i)); }

  // Where port i takes its units' serial numbers: Offer gives it one from outside (a tile's
  // serial field). Null when no serial is asked for.
  SerialSource* serial_source(std::size_t i) { return serial_sources_.empty() ? nullptr : serial_sources_.at(i).get(); }

  const StationFigures& figures() const { return figures_; }
  // The figures' line at `now` (as FiguresChanged gives it after each unit).
  std::string FiguresLine() const { return figures_.Line(StationFigures::Clock::now()); }
  // Records the record file took in this run.
  int records_written() const { return recorder_.records_written(); }
  // Records go on to a database or receiver; how many wait for it and why the last try failed.
  bool forwarding() const { return forwarder_ != nullptr; }
  ForwardStatus forward_status() const { return forwarder_ ? forwarder_->Status() : ForwardStatus{}; }
  RecordForwarder* forwarder() { return forwarder_.get(); }

  // A unit failed, a record was not written or a hook failed.
  bool any_failed() const { return recorder_.any_failed(); }
  bool record_failed() const { return recorder_.record_failed(); }

  // The --on-record hook, or null; FinishHooks() waits for the commands still running.
  const RecordHook* hook() const { return hook_.get(); }
  void FinishHooks();

  const StationRunSetup& setup() const { return setup_; }

 private:
  // What the ports report, passed on; a unit's end recorded first.
  void PortEvent(const PortStatus& port, const std::string& text, bool lasting) override;
  void PortError(const PortStatus& port, const std::string& text) override;
  void PortTrace(const PortStatus& port, const std::string& line) override;
  void UnitEnded(StationPort& port, const RunOutcome& outcome) override;
  void RecordNotWritten(const PortStatus& port, const std::string& why) override;
  void CableSuspect(const PortStatus& port) override;
  void FiguresChanged(const std::string& line) override;

  StationRunSetup setup_;
  StationRunListener& listener_;
  StationRecorder recorder_;
  StationFigures figures_;
  std::unique_ptr<RecordForwarder> forwarder_;
  std::unique_ptr<RecordHook> hook_;
  // With a serial rule: the station's lines, one source per port, and the gate that checks each
  // serial (pattern, units flashed before, units in progress).
  std::unique_ptr<SerialFeed> serial_feed_;
  std::vector<std::unique_ptr<SerialSource>> serial_sources_;
  std::unique_ptr<SerialGate> serial_gate_;
  std::vector<std::unique_ptr<StationPort>> ports_;
  std::vector<std::string> result_lines_;
  StationFigures::Clock::time_point last_tick_{};
  bool started_ = false;
};

}  // namespace tvu
