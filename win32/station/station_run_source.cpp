#include "win32/station/station_run_source.h"

#include <exception>
#include <filesystem>

#include "app/data_dir.h"
#include "base/file_error.h"
#include "base/utf8_path.h"
#include "engine/convert_input.h"
#include "forward/forward_target.h"
#include "forward/record_sink.h"
#include "win32/message_loop.h"
#include "record/input_digest.h"
#include "record/record_platform.h"
#include "station/make_port_folder.h"
#include "station/port_folder.h"
#include "tvu_build_info.h"

namespace tvu::win32 {
namespace {

std::string FileName(const std::string& path) { return Utf8String(Utf8Path(path).filename()); }

}  // namespace

std::unique_ptr<StationRunSource> StationRunSource::Make(const StationPlan& plan, const std::string& program_path,
                                                         std::string& error) {
  std::unique_ptr<StationRunSource> s(new StationRunSource());
  s->header_.name = plan.name;
  s->header_.image = FileName(plan.image);
  s->header_.locked = plan.locked;
  s->header_.sounds = plan.sounds;
  s->header_.serials = plan.serials.wanted();
  if (plan.com_ports.empty()) {
    error = "the station has no ports";
    return nullptr;
  }
  StationRunSetup setup;
  try {
    // The image is converted once, as the window converts it; its digest from the same reads.
    InputDigest digest(plan.image);
    const std::string data = ResolveDataDir(plan.data_dir, DirectoryPart(program_path));
    // The converted files are the station's own, in its data directory.
    std::error_code made;
    std::filesystem::create_directories(Utf8Path(data), made);
    const ConversionResult converted = ConvertInput(plan.image, static_cast<unsigned>(plan.baud), plan.fast, data);
    if (!converted.ready()) {
      error = plan.image + ": " + converted.message;
      return nullptr;
    }
    const std::string sha256 = digest.Digest();
    if (!plan.image_sha256.empty() && plan.image_sha256 != sha256) {
      error = plan.image + ": its SHA-256 is " + sha256 + ", not " + plan.image_sha256 + " as the profile says";
      return nullptr;
    }
    s->header_.image_sha256 = sha256;
    setup.block_file = Utf8String(std::filesystem::absolute(Utf8Path(converted.block_file)));
    setup.baud = plan.baud;
    setup.count = plan.count;
    // The record file opens before any port: one that cannot be written stops the station here.
    if (!plan.record.empty()) s->record_ = std::make_unique<RecordFile>(plan.record);
    setup.record = s->record_.get();
    if (!plan.forward.empty()) {
      if (!s->record_) {
        error = "records go on to " + plan.forward + " from the record file: the station needs a record file";
        return nullptr;
      }
      const ForwardTarget target = ParseForwardTarget(plan.forward);
      setup.forwarder = std::make_unique<RecordForwarder>(s->record_->path(), target, MakeRecordSink(target));
    }
    RecordSetup& base = setup.record_base;
    base.program = "tvuflash-gui";
    base.version = kProgramVersion;
    base.host = HostName();
    base.baud = plan.baud;
    base.kind = "main";
    base.input = plan.image;
    base.input_sha256 = sha256;
    setup.on_record = plan.on_record;
    setup.on_record_timeout = plan.on_record_timeout;
    std::error_code ec;
    setup.hook_directory = Utf8String(std::filesystem::current_path(ec));
    setup.serials = plan.serials;
    for (const int n : plan.com_ports) {
      const std::string label = "COM" + std::to_string(n);
      if (const std::string problem = MakePortFolder(data, label); !problem.empty()) {
        error = problem;
        return nullptr;
      }
      s->lines_.push_back(std::make_unique<ComPortLine>(n));
      StationPortSetup port;
      port.label = label;
      port.form.program_path = program_path;
      port.form.data_dir_override = data + PortFolderName(label);
      // COM10 and above are reached through the port box's COM1: no number to remember.
      port.form.remember_port = n <= 9;
      port.form.fast_transfer = plan.fast;
      port.form.limits = plan.limits;
      port.capture = plan.capture;
      port.process_messages = [] { ProcessPendingMessages(); };
      setup.ports.push_back(std::move(port));
      setup.lines.push_back(s->lines_.back().get());
    }
    // With a serial rule the record file's earlier units are read here: a file that cannot be
    // read stops the station before any port opens.
    StationRunListener& listener = *s;
    s->run_ = std::make_unique<StationRun>(std::move(setup), listener);
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  s->serial_notes_.resize(s->run_->port_count());
  return s;
}

StationRunSource::~StationRunSource() {
  // Units still in progress end as stopped before the window's station goes.
  if (run_) {
    run_->Stop();
    run_->FinishHooks();
    if (RecordForwarder* f = run_->forwarder()) f->Drain(std::chrono::seconds(5));
  }
}

std::string StationRunSource::result_line(std::size_t port) const {
  std::string line = run_->result_line(port);
  // The command line puts why a port did not open under its table; a tile says it in its line.
  const std::string& problem = run_->port(port).open_problem();
  if (!problem.empty()) line += (line.empty() ? "" : " ") + problem;
  return line;
}

StationNumbers StationRunSource::numbers() const {
  const StationFigures& f = run_->figures();
  StationNumbers n;
  n.units = f.units();
  n.per_hour = f.PerHour(StationFigures::Clock::now());
  n.per_hour_last_ten = f.PerHourLastTen();
  n.first_pass_yield = f.FirstPassYield();
  for (std::size_t i = 0; i < run_->port_count(); ++i) {
    const std::string& label = run_->status(i).label;
    if (f.flagged(label) || run_->status(i).check_cable) n.flagged.push_back(label);
  }
  n.records_written = run_->records_written();
  if (run_->forwarding()) n.records_waiting = static_cast<int>(run_->forward_status().waiting);
  return n;
}

bool StationRunSource::WantsSerial(std::size_t port) const {
  return header_.serials && run_->status(port).phase == PortPhase::Serial;
}

void StationRunSource::GiveSerial(std::size_t port, const std::string& serial) {
  serial_notes_[port].clear();
  if (SerialSource* source = run_->serial_source(port)) source->Offer(serial);
}

std::string StationRunSource::serial_note(std::size_t port) const {
  return run_->status(port).phase == PortPhase::Serial ? serial_notes_[port] : std::string();
}

void StationRunSource::PortError(const PortStatus& port, const std::string& text) {
  errors_.push_back(port.label + ": " + text);
  // A refused serial: the tile says why while its port asks again.
  if (!run_) return;
  for (std::size_t i = 0; i < run_->port_count(); ++i) {
    if (run_->status(i).label == port.label && port.phase == PortPhase::Serial) serial_notes_[i] = text;
  }
}

void StationRunSource::RecordNotWritten(const PortStatus& port, const std::string& why) {
  errors_.push_back(port.label + ": the record was not written: " + why);
}

}  // namespace tvu::win32
