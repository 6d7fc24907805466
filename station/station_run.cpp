#include "station/station_run.h"

#include <stdexcept>

#include "serial/ports/serial_device_info.h"

namespace tvu {
namespace {

// The record's device, its stable path and its adapter's serial number, as the system knows
// the device the port reaches.
void SetUnitDevice(RecordSetup& record, const std::string& device) {
  record.device = device;
  record.port_path = device;
  record.usb_serial.clear();
  if (const auto info = FindSerialDevice(device)) {
    if (!info->by_path.empty()) record.port_path = info->by_path.front();
    record.usb_serial = info->serial;
  }
}

}  // namespace

StationRun::StationRun(StationRunSetup setup, StationRunListener& listener)
    : setup_(std::move(setup)), listener_(listener), recorder_(setup_.record, *this),
      figures_(StationFigures::Clock::now()), forwarder_(std::move(setup_.forwarder)) {
  if (setup_.lines.size() != setup_.ports.size()) throw std::invalid_argument("a station needs one line per port");
  recorder_.SetFigures(&figures_);
  if (!setup_.on_record.empty()) {
    hook_ = std::make_unique<RecordHook>(
        setup_.on_record, setup_.on_record_timeout, setup_.record ? setup_.record->path() : std::string(),
        [this](const std::string& label, const std::string& why) {
          PortStatus unit;
          unit.label = label;
          listener_.PortError(unit, "--on-record: " + why);
        },
        setup_.hook_directory);
    recorder_.SetHook(hook_.get());
  }
  if (setup_.serials.wanted()) {
    if (!setup_.serials.serials_file.empty()) {
      serial_feed_ = std::make_unique<SerialFeed>(SerialFeed::FromFile(setup_.serials.serials_file));
    } else if (setup_.serial_lines) {
      serial_feed_ = std::make_unique<SerialFeed>(setup_.serial_lines);
    }
    for (std::size_t i = 0; i < setup_.ports.size(); ++i) {
      serial_sources_.push_back(std::make_unique<SerialSource>(serial_feed_.get()));
    }
    serial_gate_ = std::make_unique<SerialGate>(setup_.serials, setup_.record_base.input_sha256);
    if (setup_.record != nullptr && setup_.record->path() != kStandardOutput) {
      serial_gate_->flashed().Load(setup_.record->path());
    }
  }
  for (std::size_t i = 0; i < setup_.ports.size(); ++i) {
    StationPortSetup port = setup_.ports[i];
    port.block_file = setup_.block_file;
    port.baud = setup_.baud;
    port.count = setup_.count;
    if (serial_gate_) {
      port.serials = serial_sources_[i].get();
      port.serial_gate = serial_gate_.get();
    }
    StationListener& self = *this;
    ports_.push_back(std::make_unique<StationPort>(std::move(port), *setup_.lines[i], self));
  }
  result_lines_.resize(ports_.size());
}

StationRun::~StationRun() {
  // The ports end before the hook that their records started.
  ports_.clear();
}

void StationRun::Start() {
  if (started_) return;
  started_ = true;
  figures_ = StationFigures(StationFigures::Clock::now());
  last_tick_ = StationFigures::Clock::now();
  for (const auto& p : ports_) p->Start();
}

bool StationRun::Tick() {
  if (!started_) return true;
  if (hook_) hook_->Poll();
  // A port waiting for its next unit is idle.
  const auto now = StationFigures::Clock::now();
  for (const auto& p : ports_) {
    if (p->status().phase == PortPhase::Waiting || p->status().phase == PortPhase::Serial) figures_.Idle(p->setup().label, now - last_tick_);
  }
  last_tick_ = now;
  bool all_done = true;
  for (const auto& p : ports_) {
    p->Tick();
    all_done = all_done && p->Done();
  }
  return !all_done;
}

void StationRun::Stop() {
  for (const auto& p : ports_) p->Stop();
}

void StationRun::StopPort(std::size_t i) { ports_.at(i)->Stop(); }

bool StationRun::done() const {
  for (const auto& p : ports_) {
    if (!p->Done()) return false;
  }
  return true;
}

std::vector<const PortStatus*> StationRun::statuses() const {
  std::vector<const PortStatus*> all;
  for (const auto& p : ports_) all.push_back(&p->status());
  return all;
}

void StationRun::FinishHooks() {
  if (hook_) hook_->Finish();
}

std::size_t StationRun::PortIndex(const StationPort& port) const {
  for (std::size_t i = 0; i < ports_.size(); ++i) {
    if (ports_[i].get() == &port) return i;
  }
  return ports_.size();
}

std::size_t StationRun::PortIndex(const PortStatus& status) const {
  for (std::size_t i = 0; i < ports_.size(); ++i) {
    if (&ports_[i]->status() == &status) return i;
  }
  return ports_.size();
}

void StationRun::PortEvent(const PortStatus& port, const std::string& text, bool lasting) {
  listener_.PortEvent(port, text, lasting);
}

void StationRun::PortError(const PortStatus& port, const std::string& text) { listener_.PortError(port, text); }

void StationRun::PortTrace(const PortStatus& port, const std::string& line) { listener_.PortTrace(port, line); }

void StationRun::UnitEnded(StationPort& port, const RunOutcome& outcome) {
  RecordSetup setup = setup_.record_base;
  setup.port = port.setup().label;
  SetUnitDevice(setup, port.line().Device());
  setup.unit_serial = port.unit_serial();
  const nlohmann::ordered_json record = recorder_.UnitEnded(port, outcome, setup);
  // A unit flashed is known as flashed from its record on, on every port.
  if (serial_gate_) serial_gate_->Recorded(record);
  // The record is in its file: the forwarder takes it from there.
  if (forwarder_) forwarder_->Wake();
  std::string line = ResultLine(outcome, setup.kind.empty() ? "main" : setup.kind);
  if (const std::size_t i = PortIndex(port); i < result_lines_.size()) result_lines_[i] = line;
  listener_.UnitEnded(port, outcome, record, line);
}

void StationRun::RecordNotWritten(const PortStatus& port, const std::string& why) {
  listener_.RecordNotWritten(port, why);
}

void StationRun::CableSuspect(const PortStatus& port) { listener_.CableSuspect(port); }

void StationRun::FiguresChanged(const std::string& line) { listener_.FiguresChanged(line); }

}  // namespace tvu
