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
#include "cli/station/standard_input_lines.h"
#include "station/station_port.h"
#include "station/station_run.h"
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

// The command line's rendering of the station: what the ports report on its display, each
// unit's record as a JSON line (--json) or at the end of its port's event stream (--events).
class StationPrinter : public StationRunListener {
 public:
  StationPrinter(StationDisplay& display, bool json) : display_(display), json_(json) {}

  void SetRun(StationRun* run) { run_ = run; }
  // --events: the port's run told on its event stream, the unit's record at its end.
  void SetEvents(StationPort& port, EventStream* events) { events_[&port] = events; }

  void PortEvent(const PortStatus& port, const std::string& text, bool lasting) override {
    display_.Event(port, text, lasting);
  }
  void PortError(const PortStatus& port, const std::string& text) override { display_.Error(port, text); }
  void PortTrace(const PortStatus& port, const std::string& line) override { display_.Trace(port, line); }

  void UnitEnded(StationPort& port, const RunOutcome& o, const nlohmann::ordered_json& r,
                 const std::string& result_line) override {
    if (json_) std::cout << JsonText(r) << std::endl;
    if (const auto e = events_.find(&port); e != events_.end()) e->second->End(r);
    display_.Event(port.status(), result_line, true);
    for (const std::string& line : LineTroubleHint(o, port.line().Device())) display_.Event(port.status(), line, true);
  }

  void RecordNotWritten(const PortStatus& port, const std::string& why) override { display_.Error(port, why); }
  void CableSuspect(const PortStatus& port) override { display_.Event(port, CableWarning(port.label), true); }
  void FiguresChanged(const std::string& line) override {
    std::string shown = line;
    if (run_ != nullptr && run_->forwarding()) {
      // The floor sees at once when its records stop reaching the server.
      const ForwardStatus status = run_->forward_status();
      if (!status.last_error.empty()) shown += "; " + WaitingLine(status, run_->forwarder()->target());
    }
    display_.Figures(shown);
  }

 private:
  StationDisplay& display_;
  bool json_;
  StationRun* run_ = nullptr;
  std::map<StationPort*, EventStream*> events_;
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
  if (o.input.empty()) return Usage("give the input file, or a --profile that names its image");
  if (const std::string problem = InputFileProblem(o.input); !problem.empty()) return Usage(o.input + ": " + problem);
  if (!o.serials.wanted() && (!o.serials.pattern.empty() || o.serials.allow_reflash)) {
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

// Each port's set-up: its label, its window logic in its own folder, its capture log and the
// loop's messages.
std::vector<StationPortSetup> PortSetups(const StationOptions& o, const std::vector<std::string>& labels,
                                         const std::vector<std::unique_ptr<ChosenPortLine>>& lines,
                                         const std::string& data) {
  std::vector<StationPortSetup> setups;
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
    setups.push_back(std::move(setup));
  }
  return setups;
}

// Unit after unit on every port, one tick at a time, until each port is done or the station is
// stopped; then the units in progress are ended as stopped.
void RunPorts(const StationOptions& o, StationRun& run, StationDisplay& display) {
  const std::vector<const PortStatus*> statuses = run.statuses();
  run.Start();
  display.Show(statuses, true);
  RunTicks(std::chrono::milliseconds(o.tick_ms), [&] {
    if (g_stop_requested) return false;
    const bool more = run.Tick();
    display.Show(statuses);
    return more;
  });
  run.Stop();
  display.Show(statuses, true);
  display.Finish();
}

// The table per port, the station's figures and the hook's count, to wherever output can still go.
void PrintStationEnd(const StationOptions& o, StationRun& run) {
  // Standard output carries JSON lines (records or events): the table goes to standard error.
  const bool quiet = o.common.quiet, json = (o.common.json || o.common.events) && !quiet;
  std::vector<PortSummary> summary;
  for (std::size_t i = 0; i < run.port_count(); ++i) {
    const StationPort& p = run.port(i);
    PortSummary s;
    s.label = p.status().label;
    s.ok = p.status().ok;
    s.failed = p.status().failed;
    s.ms_per_block = p.MsPerBlock();
    s.results = run.results(i);
    s.resends = run.resends(i);
    summary.push_back(std::move(s));
  }
  std::ostringstream table;
  if (!quiet && !json) table << "\n";
  PrintSummary(table, summary);
  // Why a port did not open, under the table that counts it failed.
  for (std::size_t i = 0; i < run.port_count(); ++i) {
    const StationPort& p = run.port(i);
    if (!p.open_problem().empty()) table << p.status().label << ": " << p.open_problem() << "\n";
  }
  // --quiet keeps to the errors and the table.
  if (!quiet) {
    std::vector<std::string> port_labels;
    for (std::size_t i = 0; i < run.port_count(); ++i) port_labels.push_back(run.port(i).setup().label);
    table << "\n";
    PrintStationFigures(table, run.figures(), port_labels, StationFigures::Clock::now());
  }
  if (const RecordHook* hook = run.hook()) {
    run.FinishHooks();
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
  if (!o.expected_sha256.empty() && input.input_sha256 != o.expected_sha256) {
    return refuse_input("the image " + input_path + " has SHA-256 " + input.input_sha256 + ", not the " +
                        o.expected_sha256 + " the profile names");
  }
  base.input_sha256 = input.input_sha256;
  if (chatty) {
    if (!o.profile_name.empty()) std::cout << "Station: " << o.profile_name << std::endl;
    if (!input.output_line.empty()) std::cout << input.output_line << std::endl;
    std::cout << "Block file: " << input.block_file << " (" << input.blocks << " blocks, checksum " << input.checksum
              << ")" << std::endl;
  }

  // Every port's files and device stay open for the whole run; the process's own few beside them.
  constexpr int kProcessDescriptors = 8;
  const int per_port = DescriptorsPerPort(o.common.capture, o.simulate > 0);
  const std::string shortage = DescriptorShortage(static_cast<int>(labels.size()) * per_port + kProcessDescriptors);
  if (!shortage.empty()) return Usage(shortage), kExitUsage;

  const std::vector<std::unique_ptr<ChosenPortLine>> lines = OpenLines(o, labels.size(), chatty);
  if (lines.empty()) return kExitUsage;

  // The display: live lines on a terminal, a plain log when piped; nothing of it in a quiet run,
  // and on the error stream when standard output carries the JSON lines.
  std::ostream nowhere(nullptr);
  std::ostream& shown = quiet ? nowhere : json ? std::cerr : std::cout;
  const bool terminal = !quiet && isatty(json ? STDERR_FILENO : STDOUT_FILENO) != 0;
  StationDisplay display(shown, std::cerr, terminal, terminal ? TerminalColumns() : 80);
  StationPrinter printer(display, o.common.json && !o.common.events && !quiet);

  StationRunSetup setup;
  setup.block_file = input.block_file;
  setup.baud = o.baud;
  setup.count = o.count;
  setup.record = record ? &*record : nullptr;
  setup.record_base = base;
  setup.forwarder = std::move(forwarder);
  setup.on_record = o.common.on_record;
  setup.on_record_timeout = o.common.on_record_timeout;
  setup.serials = o.serials;
  // --ask-serial: the lines typed (scanned, piped) on standard input, taken as they come.
  StandardInputLines typed;
  if (o.serials.ask) setup.serial_lines = [&typed](std::vector<std::string>& lines) { return typed.Poll(lines); };
  setup.hook_directory = start_dir;
  setup.ports = PortSetups(o, labels, lines, data);
  for (const auto& line : lines) setup.lines.push_back(line.get());
  setup.tick = std::chrono::milliseconds(o.tick_ms);
  // The ports end before their event streams do.
  std::vector<std::unique_ptr<EventStream>> events;
  // With serial numbers, the units flashed before are read from the record file first.
  std::optional<StationRun> made;
  try {
    made.emplace(std::move(setup), printer);
  } catch (const std::exception& e) {
    return Usage(e.what()), kExitUsage;
  }
  StationRun& run = *made;
  printer.SetRun(&run);
  // --events: a stream per port beside what the port's run tells the station, every event naming
  // its port; each unit's "begin" comes from its port's record setup.
  std::vector<RecordSetup> event_setups(run.port_count(), base);
  if (o.common.events) {
    for (std::size_t i = 0; i < run.port_count(); ++i) {
      StationPort& port = run.port(i);
      event_setups[i].port = port.setup().label;
      event_setups[i].device = port.line().Device();
      auto stream = std::make_unique<EventStream>(std::cout, port.setup().label);
      stream->Prepare(&event_setups[i]);
      stream->SetNext(port.form().ctx->events);
      port.form().ctx->events = stream.get();
      printer.SetEvents(port, stream.get());
      events.push_back(std::move(stream));
    }
  }
  RunPorts(o, run, display);
  PrintStationEnd(o, run);
  if (RecordForwarder* forwarding = run.forwarder()) FinishForwarding(*forwarding, std::cerr);
  // 130 says every finished unit is recorded: not so when a record is missing.
  if (run.record_failed()) return kExitRunFailed;
  if (g_stop_requested) return kExitStopped;
  return run.any_failed() ? kExitRunFailed : kExitOk;
}

}  // namespace tvu
