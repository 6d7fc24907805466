// tvuflash station: one window logic per port, all stepped by one timer on one event loop. The
// input is converted once; every port then uploads the same block file to unit after unit, and
// each unit's run is recorded as it ends.
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <unistd.h>

#include "app/data_dir.h"
#include "base/byte_file.h"
#include "base/file_error.h"
#include "cli/event_loop.h"
#include "cli/input_check.h"
#include "cli/operator_session.h"
#include "cli/script_output.h"
#include "cli/scripted_operator.h"
#include "cli/signature_rule.h"
#include "cli/station/chosen_port_line.h"
#include "cli/station/figures_table.h"
#include "station/descriptor_budget.h"
#include "station/make_port_folder.h"
#include "station/port_folder.h"
#include "cli/station/port_labels.h"
#include "cli/station/station_display.h"
#include "station/station_figures.h"
#include "cli/station/station_input.h"
#include "cli/station/station_options.h"
#include "cli/station/station_serials.h"
#include "station/station_port.h"
#include "station/station_recorder.h"
#include "cli/station/terminal_width.h"
#include "record/json_text.h"
#include "cli/event_stream.h"
#include "cli/forward_option.h"
#include "record/record_file.h"
#include "record/record_hook.h"
#include "cli/port_problem_report.h"
#include "cli/run_report.h"
#include "record/run_record.h"
#include "record/sha256.h"
#include "serial/ports/port_map.h"

namespace tvu {
namespace {

// Follows the ports: shows what they report and what the recorder keeps of each unit as its run
// ends, before the next unit on that port starts.
class Station : public StationListener, public StationNotes {
 public:
  Station(StationDisplay& display, RecordFile* record, bool json, RecordSetup base)
      : display_(display), recorder_(record, *this), json_(json), base_(std::move(base)) {}

  void PortEvent(const PortStatus& port, const std::string& text, bool lasting) override {
    display_.Event(port, text, lasting);
  }
  void PortError(const PortStatus& port, const std::string& text) override { display_.Error(port, text); }
  void PortTrace(const PortStatus& port, const std::string& line) override { display_.Trace(port, line); }

  void UnitEnded(StationPort& port, const RunOutcome& o) override {
    RecordSetup setup = base_;
    setup.port = port.setup().label;
    SetRecordDevice(setup, port.line().Device());
    setup.unit_serial = port.unit_serial();
    const nlohmann::ordered_json r = recorder_.UnitEnded(port, o, setup);
    if (serial_gate_ != nullptr) serial_gate_->Recorded(r);
    // The record is in its file: the forwarder takes it from there.
    if (forwarder_ != nullptr) forwarder_->Wake();
    if (json_) std::cout << JsonText(r) << std::endl;
    if (const auto e = events_.find(&port); e != events_.end()) e->second->End(r);
    display_.Event(port.status(), ResultLine(o, "main"), true);
    for (const std::string& line : LineTroubleHint(o, setup.device)) display_.Event(port.status(), line, true);
  }

  void RecordNotWritten(const PortStatus& port, const std::string& why) override { display_.Error(port, why); }
  void CableSuspect(const PortStatus& port) override { display_.Event(port, CableWarning(port.label), true); }
  void FiguresChanged(const std::string& line) override {
    std::string shown = line;
    if (forwarder_ != nullptr) {
      // The floor sees at once when its records stop reaching the server.
      const ForwardStatus status = forwarder_->Status();
      if (!status.last_error.empty()) shown += "; " + WaitingLine(status, forwarder_->target());
    }
    display_.Figures(shown);
  }

  bool any_failed() const { return recorder_.any_failed(); }
  void SetHook(RecordHook* hook) { recorder_.SetHook(hook); }
  void SetFigures(StationFigures* figures) { recorder_.SetFigures(figures); }
  void SetForwarder(RecordForwarder* forwarder) { forwarder_ = forwarder; }
  // Each unit flashed is known to the serial gate from its record on.
  void SetSerialGate(SerialGate* gate) { serial_gate_ = gate; }
  // --events: the port's run told on its event stream, the unit's record at its end.
  void SetEvents(StationPort& port, EventStream* events) { events_[&port] = events; }
  bool record_failed() const { return recorder_.record_failed(); }
  const std::vector<std::string>& results(StationPort& port) { return recorder_.results(port); }
  int resends(StationPort& port) { return recorder_.resends(port); }

 private:
  StationDisplay& display_;
  StationRecorder recorder_;
  RecordForwarder* forwarder_ = nullptr;
  SerialGate* serial_gate_ = nullptr;
  std::map<StationPort*, EventStream*> events_;
  bool json_;
  RecordSetup base_;
};

bool Usage(const std::string& text) {
  std::cerr << "error: " << text << std::endl;
  return false;
}

// Each virtual unit takes a pseudo-terminal of the machine's few and three descriptors.
constexpr int kMaxVirtualUnits = 64;

bool CheckOptions(const StationOptions& o) {
  if (o.ports.empty() == (o.simulate <= 0)) return Usage("give --port PORT (one or more) or --simulate N");
  if (o.simulate > kMaxVirtualUnits) {
    return Usage("--simulate must be 1 to " + std::to_string(kMaxVirtualUnits) + " virtual units");
  }
  if (o.baud != 38400 && o.baud != 57600) return Usage("--baud must be 38400 or 57600");
  if (o.count < 0) return Usage("--count must be 0 (no end) or more");
  if (o.tick_ms < 1 || o.tick_ms > 1000) return Usage("--tick-ms must be 1 to 1000");
  if (const std::string problem = InputFileProblem(o.input); !problem.empty()) return Usage(o.input + ": " + problem);
  if (!o.common.serial_rule.wanted() && (!o.common.serial_rule.pattern.empty() || o.common.serial_rule.allow_reflash)) {
    return Usage("--serial-pattern and --allow-reflash are for serial numbers: give --ask-serial or --serials FILE");
  }
  return true;
}

// Each port works in a directory of its own under the station's data directory; a folder another
// user made beforehand (or may write in) would let that user steer the port's files. Returns
// what is wrong, or nothing.
std::string PreparePortFolders(const std::string& data, const std::vector<std::string>& labels) {
  for (const std::string& label : labels) {
    if (std::string problem = MakePortFolder(data, label); !problem.empty()) return problem;
  }
  return {};
}

// The lines of the ports, or none when one cannot be had (the reason is printed). The virtual
// units say where they are; not in a quiet run.
std::vector<std::unique_ptr<ChosenPortLine>> OpenLines(const StationOptions& o, std::size_t count, bool chatty) {
  std::vector<std::unique_ptr<ChosenPortLine>> lines;
  std::streambuf* out = std::cout.rdbuf();
  if (!chatty) std::cout.rdbuf(nullptr);
  for (std::size_t i = 0; i < count; ++i) {
    auto line = std::make_unique<ChosenPortLine>();
    if (!ChooseLine(o.simulate > 0 ? std::string() : o.ports[i], o.simulate > 0, false, o.sim_pacing, line->choice, 0,
                    o.sim_adapter_latency_ms, "sim" + std::to_string(i + 1),
                    {o.sim_relink_after_block, o.sim_relink_gap})) {
      lines.clear();
      break;
    }
    lines.push_back(std::move(line));
  }
  std::cout.clear();
  std::cout.rdbuf(out);
  return lines;
}

std::vector<std::unique_ptr<StationPort>> MakePorts(const StationOptions& o, const std::vector<std::string>& labels,
                                                    const std::vector<std::unique_ptr<ChosenPortLine>>& lines,
                                                    const std::string& data, const StationInput& input,
                                                    Station& station, StationSerials* serials) {
  std::vector<std::unique_ptr<StationPort>> ports;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    StationPortSetup setup;
    setup.label = labels[i];
    CommonOptions common = o.common;
    common.data_dir = data + PortFolderName(labels[i]);
    // A port reached by its device path has no COM number the window could offer again.
    common.remember_port = lines[i]->choice.port.device.empty();
    // ... and is named by that path in its port reports; a virtual unit by its own name (sim1),
    // not by the COM number the driver gives its pseudo-terminal.
    common.port_name = o.simulate > 0 ? labels[i] : lines[i]->choice.port.device;
    setup.form = CommandLineFormSetup(common);
    setup.capture = common.capture;
    setup.verbose = common.verbose;
    setup.process_messages = [] { ProcessPendingEvents(); };
    setup.block_file = input.block_file;
    setup.baud = o.baud;
    setup.count = o.count;
    if (serials != nullptr) {
      setup.serials = serials->sources[i].get();
      setup.serial_gate = serials->gate.get();
    }
    ports.push_back(std::make_unique<StationPort>(setup, *lines[i], station));
  }
  return ports;
}

// Unit after unit on every port, one tick at a time, until each port is done or the station is
// stopped; then the units in progress are ended as stopped.
void RunPorts(const StationOptions& o, const std::vector<std::unique_ptr<StationPort>>& ports, StationDisplay& display,
              StationFigures& figures, RecordHook* hook) {
  std::vector<const PortStatus*> statuses;
  for (const auto& p : ports) statuses.push_back(&p->status());
  auto last_tick = StationFigures::Clock::now();
  for (const auto& p : ports) p->Start();
  display.Show(statuses, true);
  RunTicks(std::chrono::milliseconds(o.tick_ms), [&] {
    if (g_stop_requested) return false;
    if (hook) hook->Poll();
    // A port waiting for its next unit is idle.
    const auto now = StationFigures::Clock::now();
    for (const auto& p : ports) {
      if (p->status().phase == PortPhase::Waiting || p->status().phase == PortPhase::Serial) figures.Idle(p->setup().label, now - last_tick);
    }
    last_tick = now;
    bool all_done = true;
    for (const auto& p : ports) {
      p->Tick();
      all_done = all_done && p->Done();
    }
    display.Show(statuses);
    return !all_done;
  });
  for (const auto& p : ports) p->Stop();
  display.Show(statuses, true);
  display.Finish();
}

// The table per port, the station's figures and the hook's count, to wherever output can still go.
void PrintStationEnd(const StationOptions& o, const std::vector<std::unique_ptr<StationPort>>& ports,
                     Station& station, const StationFigures& figures, RecordHook* hook) {
  // Standard output carries JSON lines (records or events): the table goes to standard error.
  const bool quiet = o.common.quiet, json = (o.common.json || o.common.events) && !quiet;
  std::vector<PortSummary> summary;
  for (const auto& p : ports) {
    PortSummary s;
    s.label = p->status().label;
    s.ok = p->status().ok;
    s.failed = p->status().failed;
    s.ms_per_block = p->MsPerBlock();
    s.results = station.results(*p);
    s.resends = station.resends(*p);
    summary.push_back(std::move(s));
  }
  std::ostringstream table;
  if (!quiet && !json) table << "\n";
  PrintSummary(table, summary);
  // Why a port did not open, under the table that counts it failed.
  for (const auto& p : ports) {
    if (!p->open_problem().empty()) table << p->status().label << ": " << p->open_problem() << "\n";
  }
  // --quiet keeps to the errors and the table.
  if (!quiet) {
    std::vector<std::string> port_labels;
    for (const auto& p : ports) port_labels.push_back(p->setup().label);
    table << "\n";
    PrintStationFigures(table, figures, port_labels, StationFigures::Clock::now());
  }
  if (hook) {
    hook->Finish();
    table << "on-record: " << hook->started() << " run, " << hook->failed() << " failed" << std::endl;
  }
  WriteWhereItCanGo(json ? std::cerr : std::cout, table.str());
}

}  // namespace

int RunStationCommand(const StationOptions& o) {
  // From the first line printed on: a closed output or a hang-up ends the station as Ctrl-C does.
  InstallStopHandler();
  if (!CheckOptions(o)) return kExitUsage;
  std::string label_error;
  const std::vector<std::string> labels = o.simulate > 0 ? VirtualUnitLabels(o.simulate) : PortLabels(o.ports, label_error);
  if (labels.empty()) return Usage(label_error), kExitUsage;
  // The window's file chooser changes the current directory: every name is made whole first,
  // and the hooks run where the station was started.
  const std::string input_path = AbsolutePath(o.input);
  std::error_code cwd_error;
  const std::string start_dir = std::filesystem::current_path(cwd_error).string();

  // The record file is opened before anything is sent: one that cannot be written stops the
  // station before its first unit.
  std::optional<RecordFile> record;
  RecordSetup base = CommandLineRecordSetup();
  base.baud = o.baud;
  base.kind = "main";
  base.input = input_path;
  try {
    if (!o.common.record.empty()) {
      record.emplace(o.common.record == kStandardOutput ? o.common.record : AbsolutePath(o.common.record));
    }
  } catch (const FileError& e) {
    return Usage(e.what()), kExitUsage;
  }
  // Records that waited when the station last stopped go first, before any new unit.
  std::unique_ptr<RecordForwarder> forwarder;
  try {
    forwarder = StartForwarding(o.common.forward, record ? record->path() : std::string());
  } catch (const std::invalid_argument& e) {
    return Usage(e.what()), kExitUsage;
  }

  const std::string data = ResolveDataDir(o.common.data_dir, DirectoryPart(o.common.program_path));
  if (const std::string problem = PreparePortFolders(data, labels); !problem.empty()) return Usage(problem), kExitUsage;

  // With --json or --events standard output carries JSON lines; what the station says goes to
  // standard error.
  const bool quiet = o.common.quiet, json = (o.common.json || o.common.events) && !quiet;
  const bool chatty = !quiet && !json;
  // The record file says the input was refused, rather than staying empty.
  const auto refuse_input = [&](const std::string& why) {
    Usage(why);
    if (record) {
      RunOutcome refused;
      refused.end = RunEnd::Refused;
      refused.message = why;
      const auto now = std::chrono::system_clock::now();
      try {
        record->Append(RunRecord(base, refused, {now, now}));
      } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << std::endl;
      }
    }
    return kExitUsage;
  };
  // Released images only, where the line asks for it: checked before anything is converted or opened.
  if (const std::string refusal = SignatureRefusal(o.common, input_path, base); !refusal.empty()) {
    return refuse_input(refusal);
  }
  StationInput input;
  try {
    input = PrepareStationInput(input_path, o.common, o.baud);
  } catch (const FileError& e) {
    return Usage(e.what()), kExitUsage;
  }
  if (input.block_file.empty()) return refuse_input(input.error);
  if (const std::string changed = ChangedSinceCheckedRefusal(base, input.input_sha256); !changed.empty()) {
    return refuse_input(changed);
  }
  base.input_sha256 = input.input_sha256;
  if (chatty) {
    if (!input.output_line.empty()) std::cout << input.output_line << std::endl;
    std::cout << "Block file: " << input.block_file << " (" << input.blocks << " blocks, checksum " << input.checksum
              << ")" << std::endl;
  }

  // Every port's files and device stay open for the whole run; the process's own few beside them.
  constexpr int kProcessDescriptors = 8;
  const int per_port = DescriptorsPerPort(o.common.capture, o.simulate > 0);
  const std::string shortage = DescriptorShortage(static_cast<int>(labels.size()) * per_port + kProcessDescriptors);
  if (!shortage.empty()) return Usage(shortage), kExitUsage;

  // Serial numbers, when the line asks for them: the units flashed before are known before the first.
  std::optional<StationSerials> serials;
  try {
    serials = PrepareStationSerials(o.common.serial_rule, base.input_sha256,
                                    record && record->path() != kStandardOutput ? record->path() : std::string(),
                                    labels.size());
  } catch (const FileError& e) {
    return Usage(e.what()), kExitUsage;
  }

  const std::vector<std::unique_ptr<ChosenPortLine>> lines = OpenLines(o, labels.size(), chatty);
  if (lines.empty()) return kExitUsage;

  // The display: live lines on a terminal, a plain log when piped; nothing of it in a quiet run,
  // and on the error stream when standard output carries the JSON lines.
  std::ostream nowhere(nullptr);
  std::ostream& shown = quiet ? nowhere : json ? std::cerr : std::cout;
  const bool terminal = !quiet && isatty(json ? STDERR_FILENO : STDOUT_FILENO) != 0;
  StationDisplay display(shown, std::cerr, terminal, terminal ? TerminalColumns() : 80);
  Station station(display, record ? &*record : nullptr, o.common.json && !o.common.events && !quiet, base);
  station.SetForwarder(forwarder.get());
  if (serials) station.SetSerialGate(serials->gate.get());
  std::unique_ptr<RecordHook> hook;
  if (!o.common.on_record.empty()) {
    hook = std::make_unique<RecordHook>(o.common.on_record, o.common.on_record_timeout, record ? record->path() : std::string(),
                                        [&display](const std::string& label, const std::string& why) {
                                          PortStatus unit;
                                          unit.label = label;
                                          display.Error(unit, "--on-record: " + why);
                                        },
                                        start_dir);
    station.SetHook(hook.get());
  }
  // The ports end before their event streams do.
  std::vector<std::unique_ptr<EventStream>> events;
  const std::vector<std::unique_ptr<StationPort>> ports = MakePorts(o, labels, lines, data, input, station,
                                                                   serials ? &*serials : nullptr);
  // --events: a stream per port beside what the port's run tells the station, every event naming
  // its port; each unit's "begin" comes from its port's record setup.
  std::vector<RecordSetup> event_setups(ports.size(), base);
  if (o.common.events) {
    for (std::size_t i = 0; i < ports.size(); ++i) {
      StationPort& port = *ports[i];
      event_setups[i].port = port.setup().label;
      event_setups[i].device = port.line().Device();
      auto stream = std::make_unique<EventStream>(std::cout, port.setup().label);
      stream->Prepare(&event_setups[i]);
      stream->SetNext(port.form().ctx->events);
      port.form().ctx->events = stream.get();
      station.SetEvents(port, stream.get());
      events.push_back(std::move(stream));
    }
  }
  StationFigures figures(StationFigures::Clock::now());
  station.SetFigures(&figures);
  RunPorts(o, ports, display, figures, hook.get());
  PrintStationEnd(o, ports, station, figures, hook.get());
  if (forwarder) FinishForwarding(*forwarder, std::cerr);
  // 130 says every finished unit is recorded: not so when a record is missing.
  if (station.record_failed()) return kExitRunFailed;
  if (g_stop_requested) return kExitStopped;
  return station.any_failed() ? kExitRunFailed : kExitOk;
}

}  // namespace tvu
