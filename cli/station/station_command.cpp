// tvuflash station: one window logic per port, all stepped by one timer on one event loop. The
// input is converted once; every port then uploads the same block file to unit after unit.
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <unistd.h>

#include "app/data_dir.h"
#include "base/byte_file.h"
#include "cli/event_loop.h"
#include "cli/scripted_operator.h"
#include "cli/station/port_labels.h"
#include "cli/station/station_display.h"
#include "cli/station/station_input.h"
#include "cli/station/station_options.h"
#include "cli/station/station_port.h"
#include "cli/station/terminal_width.h"

namespace tvu {
namespace {

class Station : public StationListener {
 public:
  explicit Station(StationDisplay& display) : display_(display) {}

  void PortEvent(const PortStatus& port, const std::string& text, bool lasting) override {
    display_.Event(port, text, lasting);
  }
  void PortError(const PortStatus& port, const std::string& text) override { display_.Error(port, text); }
  void UnitEnded(StationPort& port, const RunOutcome& o) override {
    const std::string result(RunEndName(o.end));
    results_[&port].push_back(result);
    if (o.succeeded()) {
      const std::string how = o.end == RunEnd::ChecksumsMatch
                                  ? "ok, unit checksum " + o.unit_checksum + " matches the file"
                                  : "ok (the unit's flash checksum is not asked under 2000 blocks)";
      display_.Event(port.status(), how, true);
    } else if (o.end == RunEnd::Interrupted) {
      display_.Event(port.status(), o.message, true);
    } else {
      any_failed_ = true;
      display_.Event(port.status(), "FAILED (" + result + "): " + o.message, true);
    }
  }

  bool any_failed() const { return any_failed_; }
  const std::vector<std::string>& results(StationPort& port) { return results_[&port]; }

 private:
  StationDisplay& display_;
  std::map<StationPort*, std::vector<std::string>> results_;
  bool any_failed_ = false;
};

bool Usage(const std::string& text) {
  std::cerr << "error: " << text << std::endl;
  return false;
}

bool CheckOptions(const StationOptions& o) {
  if (o.ports.empty() == (o.simulate <= 0)) return Usage("give --port PORT (one or more) or --simulate N");
  if (o.baud != 38400 && o.baud != 57600) return Usage("--baud must be 38400 or 57600");
  if (o.count < 0) return Usage("--count must be 0 (no end) or more");
  if (o.tick_ms < 1 || o.tick_ms > 1000) return Usage("--tick-ms must be 1 to 1000");
  if (!FileExists(o.input)) return Usage(o.input + ": no such file");
  return true;
}

}  // namespace

int RunStationCommand(const StationOptions& o) {
  if (!CheckOptions(o)) return kExitUsage;
  std::string label_error;
  const std::vector<std::string> labels = o.simulate > 0 ? VirtualUnitLabels(o.simulate) : PortLabels(o.ports, label_error);
  if (labels.empty()) return Usage(label_error), kExitUsage;

  // Each port works in a directory of its own under the station's data directory.
  const std::string data = ResolveDataDir(o.common.data_dir, DirectoryPart(o.common.program_path));
  for (const std::string& label : labels) {
    std::error_code ec;
    std::filesystem::create_directories(data + label, ec);
    if (ec) return Usage(data + label + ": " + ec.message()), kExitUsage;
  }

  const StationInput input = PrepareStationInput(o.input, o.common, o.baud);
  if (input.block_file.empty()) return Usage(input.error), kExitUsage;
  std::cout << "Block file: " << input.block_file << " (" << input.blocks << " blocks, checksum " << input.checksum
            << ")" << std::endl;

  std::vector<std::unique_ptr<LineChoice>> lines;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    auto line = std::make_unique<LineChoice>();
    if (!ChooseLine(o.simulate > 0 ? std::string() : o.ports[i], o.simulate > 0, false, o.sim_pacing, *line)) {
      return kExitUsage;
    }
    lines.push_back(std::move(line));
  }

  const bool terminal = isatty(STDOUT_FILENO) != 0;
  StationDisplay display(std::cout, std::cerr, terminal, terminal ? TerminalColumns() : 80);
  Station station(display);
  std::vector<std::unique_ptr<StationPort>> ports;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    StationPortSetup setup;
    setup.label = labels[i];
    setup.common = o.common;
    setup.common.data_dir = data + labels[i];
    // A port reached by its device path has no COM number the window could offer again.
    setup.common.remember_port = lines[i]->port.device.empty();
    setup.block_file = input.block_file;
    setup.baud = o.baud;
    setup.count = o.count;
    ports.push_back(std::make_unique<StationPort>(setup, *lines[i], station));
  }
  std::vector<const PortStatus*> statuses;
  for (const auto& p : ports) statuses.push_back(&p->status());

  InstallStopHandler();
  for (const auto& p : ports) p->Start();
  display.Show(statuses, true);
  RunTicks(std::chrono::milliseconds(o.tick_ms), [&] {
    if (g_stop_requested) return false;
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

  std::vector<PortSummary> summary;
  for (const auto& p : ports) {
    PortSummary s;
    s.label = p->status().label;
    s.ok = p->status().ok;
    s.failed = p->status().failed;
    s.ms_per_block = p->MsPerBlock();
    s.results = station.results(*p);
    summary.push_back(std::move(s));
  }
  std::cout << "\n";
  PrintSummary(std::cout, summary);
  if (g_stop_requested) return kExitStopped;
  return station.any_failed() ? kExitRunFailed : kExitOk;
}

}  // namespace tvu
