#include "qt/station/station_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>

#include "app/data_dir.h"
#include "engine/convert_input.h"
#include "forward/forward_target.h"
#include "forward/record_sink.h"
#include "image/signature/crypto_library.h"
#include "image/signature/image_signature.h"
#include "record/input_digest.h"
#include "record/record_platform.h"
#include "report/cable_check.h"
#include "station/descriptor_budget.h"
#include "station/make_port_folder.h"
#include "station/port_folder.h"
#include "tvu_build_info.h"

namespace tvu::gui {
namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string Absolute(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

// The process's own descriptors beside its ports' (the window's display connection among them).
constexpr int kProcessDescriptors = 16;

}  // namespace

std::string StationHeader(const std::string& line_name, const std::string& image, const std::string& sha256) {
  StationProfile p;
  p.name = line_name.empty() ? std::string("Station") : line_name;
  p.image = image;
  p.image_sha256 = sha256;
  return ProfileHeadline(p);
}

StationWindowSetup SetupFromProfile(const StationProfile& p, const WindowOptions& o) {
  StationWindowSetup s;
  s.line_name = p.name.empty() ? std::filesystem::path(p.path).filename().string() : p.name;
  s.image = p.image;
  s.image_sha256 = p.image_sha256;
  s.simulate = p.simulate;
  s.ports = p.ports;
  s.sim_pacing = o.sim_pacing;
  if (p.baud) s.baud = *p.baud;
  s.fast = o.fast_transfer || p.fast.value_or(false);
  if (p.count) s.count = *p.count;
  s.limits.give_up_after_seconds = p.give_up_after.value_or(0);
  s.limits.max_resends = p.max_resends.value_or(0);
  s.limits.reconnect_within_seconds = p.reconnect_within.value_or(o.reconnect_within);
  s.record = !o.record.empty() ? o.record : p.record;
  s.forward = p.forward;
  s.on_record = !o.on_record.empty() ? o.on_record : p.on_record;
  s.on_record_timeout = p.on_record_timeout.value_or(o.on_record_timeout);
  s.data_dir = !o.data_dir.empty() ? o.data_dir : p.data_dir;
  s.program_path = o.program_path;
  s.sounds = p.sounds;
  s.locked = p.locked;
  if (p.has_serials) s.serials = p.serials;
  s.require_signature = p.require_signature;
  s.signature = p.signature;
  return s;
}

StationWindow::StationWindow(StationWindowSetup setup, WindowOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), view_(std::make_unique<StationView>()) {
  std::error_code ec;
  start_dir_ = std::filesystem::current_path(ec).string();
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
  view_->on_open_profile = [this](const std::string& path) { OpenProfile(path); };
  SetUp(std::move(setup));
  view_->on_start = [this] { Start(); };
  view_->on_stop = [this] { Stop(); };
  view_->on_stop_port = [this](std::size_t i) { StopPort(i); };
  view_->on_serial = [this](std::size_t i, const std::string& s) { OfferSerial(i, s); };
  view_->on_closed = [this] {
    // The operator said Yes: every port stops as the command line's Ctrl-C stops it (a close that
    // came in while a tick delivered the lines' messages waits for the tick to end).
    Act([this] {
      if (!running_) return;
      run_->Stop();
      Finish();
    });
  };
}

void StationWindow::SetUp(StationWindowSetup setup) {
  if (running_) return;
  run_.reset();
  lines_.clear();
  record_.reset();
  prepared_ = false;
  problem_.clear();
  setup_ = std::move(setup);
  // The ports' window logic makes the file chooser's folder the current one: every name is made
  // whole while it still means what it meant where the station was started.
  setup_.image = Absolute(setup_.image);
  setup_.record = setup_.record == "-" ? setup_.record : Absolute(setup_.record);
  setup_.data_dir = Absolute(setup_.data_dir);
  timer_.setInterval(setup_.tick_ms);
  view_->SetLocked(setup_.locked);
  view_->SetSerialsWanted(setup_.serials.ask);
  view_->SetRunChoices(setup_.baud, setup_.fast);
  view_->sound_box()->setChecked(setup_.sounds);
  view_->sounds().SetEnabled(setup_.sounds);
  view_->SetHeader(setup_.image.empty() ? std::string("No station profile: open one (Ctrl+O)")
                                        : StationHeader(setup_.line_name, setup_.image, setup_.image_sha256));
  std::vector<std::string> labels;
  for (int i = 1; i <= setup_.simulate; ++i) labels.push_back("sim" + std::to_string(i));
  std::string error;
  for (const PortName& p : NamePorts(setup_.ports, error)) labels.push_back(p.label);
  view_->SetPorts(labels);
}

bool StationWindow::OpenProfile(const std::string& path) {
  if (running_) return false;
  StationProfile profile;
  std::string error;
  if (!LoadStationProfile(path, profile, error)) {
    view_->Note("error: " + error);
    ShowError(error);
    return false;
  }
  StationWindowSetup s = SetupFromProfile(profile, options_);
  s.locked = false;
  SetUp(std::move(s));
  return true;
}

StationWindow::~StationWindow() {
  timer_.stop();
  if (run_ && running_) run_->Stop();
  run_.reset();
  view_.reset();
}

std::string StationWindow::Prepare() {
  if (prepared_) return problem_;
  prepared_ = true;
  auto refuse = [this](const std::string& why) {
    problem_ = why;
    view_->Note("error: " + why);
    ShowError(why);
    return problem_;
  };
  // The ports' names first: what the folders, the tiles and the records call them.
  labels_.clear();
  for (int i = 1; i <= setup_.simulate; ++i) labels_.push_back("sim" + std::to_string(i));
  std::string error;
  const std::vector<PortName> named = NamePorts(setup_.ports, error);
  if (!error.empty()) return refuse(error);
  for (const PortName& p : named) labels_.push_back(p.label);
  if (labels_.empty()) return refuse("the station has no ports: give ports or virtual units");
  offered_.assign(labels_.size(), std::string());
  view_->SetPorts(labels_);

  data_ = ResolveDataDir(setup_.data_dir, DirectoryPart(setup_.program_path));
  for (const std::string& label : labels_) {
    if (std::string problem = MakePortFolder(data_, label); !problem.empty()) return refuse(problem);
  }
  if (const std::string shortage = DescriptorShortage(
          static_cast<int>(labels_.size()) * DescriptorsPerPort(false, setup_.simulate > 0) + kProcessDescriptors);
      !shortage.empty()) {
    return refuse(shortage);
  }
  // The record file before anything is sent: one that cannot be written stops the station here.
  try {
    if (!setup_.record.empty()) record_ = std::make_unique<RecordFile>(Absolute(setup_.record));
  } catch (const std::exception& e) {
    return refuse(e.what());
  }
  if (!setup_.forward.empty() && !record_) {
    return refuse("forwarding needs a record file: the local record file is what is forwarded, and the copy that "
                  "keeps the records while the server cannot be reached");
  }
  try {
    if (!setup_.forward.empty()) ParseForwardTarget(setup_.forward);
  } catch (const std::exception& e) {
    return refuse(e.what());
  }
  // The image is converted once; every port sends the same block file. Where the line takes
  // only signed images, the signature is checked first, and the bytes converted must be the
  // bytes checked.
  input_ = Absolute(setup_.image);
  if (input_.empty()) return refuse("the station has no image to flash");
  std::string signed_sha256;
  signature_ = {};
  if (!setup_.require_signature.empty()) {
    try {
      CryptoLibraryReady();
    } catch (const std::exception& e) {
      return refuse(e.what());
    }
    const SignatureCheck check = CheckImageSignature(input_, setup_.require_signature, setup_.signature);
    if (!check.accepted) return refuse(check.refusal);
    signature_ = check;
  }
  try {
    InputDigest digest(input_);
    const ConversionResult converted = ConvertInput(input_, static_cast<unsigned>(setup_.baud), setup_.fast, data_);
    if (!converted.ready()) return refuse(converted.message);
    block_file_ = Absolute(converted.block_file);
    sha256_ = digest.Digest();
  } catch (const std::exception& e) {
    return refuse(e.what());
  }
  if (signature_.accepted && signature_.sha256 != sha256_) {
    return refuse("the input " + input_ + " changed while it was checked: the bytes read are not the ones signed");
  }
  if (!setup_.image_sha256.empty() && Lower(setup_.image_sha256) != sha256_) {
    return refuse(input_ + ": its SHA-256 is " + sha256_ + ", the line is set up for " + setup_.image_sha256);
  }
  view_->SetHeader(StationHeader(setup_.line_name, setup_.image, sha256_));

  try {
    for (int i = 0; i < setup_.simulate; ++i) {
      sim::UnitOptions unit = static_cast<std::size_t>(i) < setup_.units.size() ? setup_.units[i] : sim::UnitOptions{};
      unit.pacing = unit.pacing && setup_.sim_pacing;
      lines_.push_back(std::make_unique<QtPortLine>(unit));
    }
  } catch (const std::exception& e) {
    return refuse(e.what());
  }
  for (const PortName& p : named) lines_.push_back(std::make_unique<QtPortLine>(p.device));
  return problem_;
}

StationRunSetup StationWindow::MakeRunSetup() {
  StationRunSetup s;
  s.block_file = block_file_;
  s.baud = setup_.baud;
  s.count = setup_.count;
  s.record = record_.get();
  if (!setup_.forward.empty()) {
    // Records that waited when the station last stopped go first.
    const ForwardTarget target = ParseForwardTarget(setup_.forward);
    s.forwarder = std::make_unique<RecordForwarder>(record_->path(), target, MakeRecordSink(target));
  }
  s.record_base.program = "tvuflash-gui";
  s.record_base.version = kProgramVersion;
  s.record_base.host = HostName();
  s.record_base.baud = setup_.baud;
  s.record_base.kind = "main";
  s.record_base.input = input_;
  s.record_base.input_sha256 = sha256_;
  s.record_base.signature_checked = signature_.accepted;
  s.record_base.signature_key_id = signature_.key_id;
  s.record_base.signature_trusted_comment = signature_.trusted_comment;
  s.on_record = setup_.on_record;
  s.on_record_timeout = setup_.on_record_timeout;
  s.hook_directory = start_dir_;
  s.serials = setup_.serials;
  s.tick = std::chrono::milliseconds(setup_.tick_ms);
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    StationPortSetup port;
    port.label = labels_[i];
    port.form.program_path = setup_.program_path;
    port.form.data_dir_override = data_ + PortFolderName(labels_[i]);
    // A port reached by its device has no COM number for the window to offer again.
    port.form.remember_port = false;
    port.form.fast_transfer = setup_.fast;
    port.form.port_name = lines_[i]->unit() != nullptr ? labels_[i] : lines_[i]->Device();
    port.form.limits = setup_.limits;
    // What has arrived on the lines is delivered; clicks and keys wait for the tick to end.
    port.process_messages = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    s.ports.push_back(std::move(port));
    s.lines.push_back(lines_[i].get());
  }
  return s;
}

void StationWindow::Act(std::function<void()> action) {
  if (in_tick_) {
    pending_.push_back(std::move(action));
    return;
  }
  action();
}

void StationWindow::Start() {
  Act([this] {
    if (running_) return;
    if (!setup_.locked && (view_->baud() != setup_.baud || view_->fast() != setup_.fast)) {
      // The block file is made for its rate: a new choice converts the image again.
      setup_.baud = view_->baud();
      setup_.fast = view_->fast();
      prepared_ = false;
      problem_.clear();
      lines_.clear();
    }
    if (!Prepare().empty()) return;
    run_.reset();
    StationRunListener& listener = *this;
    try {
      run_ = std::make_unique<StationRun>(MakeRunSetup(), listener);
    } catch (const std::exception& e) {
      // The record file or the serials file could not be read for the units flashed before.
      problem_ = e.what();
      view_->Note("error: " + problem_);
      ShowError(problem_);
      return;
    }
    // Serials scanned before the start go to their ports now.
    for (std::size_t i = 0; i < offered_.size(); ++i) {
      if (!offered_[i].empty()) {
        if (SerialSource* source = run_->serial_source(i)) source->Offer(offered_[i]);
      }
    }
    running_ = true;
    view_->SetRunning(true);
    view_->Note("station started: " + std::to_string(labels_.size()) + " ports");
    run_->Start();
    timer_.start();
    Render();
  });
}

void StationWindow::Stop() {
  Act([this] {
    if (!running_) return;
    run_->Stop();
    Finish();
  });
}

void StationWindow::StopPort(std::size_t i) {
  Act([this, i] {
    if (!running_ || i >= run_->port_count()) return;
    run_->StopPort(i);
    Render();
    if (run_->done()) Finish();
  });
}

void StationWindow::OfferSerial(std::size_t i, const std::string& serial) {
  if (i >= offered_.size()) return;
  // For the port's next unit; the run's serial gate decides whether it is taken.
  offered_[i] = serial;
  if (PortTile* t = view_->tile(i)) t->SetSerialTaken(serial);
  if (run_ && running_) {
    if (SerialSource* source = run_->serial_source(i)) source->Offer(serial);
  }
}

void StationWindow::Tick() {
  if (!running_ || in_tick_) return;
  in_tick_ = true;
  bool more = true;
  try {
    more = run_->Tick();
  } catch (const std::exception& e) {
    // A failure of the station itself, not of a unit: the station stops and says why.
    in_tick_ = false;
    ShowError(e.what());
    run_->Stop();
    Finish();
    return;
  }
  in_tick_ = false;
  Render();
  if (!more) {
    run_->Stop();
    Finish();
  }
  std::vector<std::function<void()>> pending;
  pending.swap(pending_);
  for (auto& action : pending) action();
}

void StationWindow::Render() {
  if (!run_) return;
  for (std::size_t i = 0; i < run_->port_count(); ++i) view_->ShowPort(i, run_->status(i));
  const StationFigures& f = run_->figures();
  FigureValues v;
  v.units = f.units();
  v.per_hour_last_ten = f.PerHourLastTen();
  v.per_hour = f.PerHour(StationFigures::Clock::now());
  v.first_pass_yield = f.FirstPassYield();
  for (const std::string& label : labels_) {
    if (f.flagged(label)) v.flagged.push_back(label);
  }
  v.records_written = record_ ? run_->records_written() : -1;
  v.records_waiting = run_->forwarding() ? static_cast<int>(run_->forward_status().waiting) : -1;
  view_->ShowFigures(v);
}

void StationWindow::Finish() {
  if (!running_) return;
  timer_.stop();
  running_ = false;
  Render();
  view_->SetRunning(false);
  run_->FinishHooks();
  // What can still reach the server goes now; the rest waits in the record file for the next start.
  if (run_->forwarder() != nullptr) run_->forwarder()->Drain(std::chrono::seconds(2));
  Render();
  view_->Note("station stopped: " + run_->FiguresLine());
  if (on_finished) on_finished();
}

void StationWindow::ShowError(const std::string& text) {
  if (error_box) {
    error_box(text);
    return;
  }
  QMessageBox::critical(view_->isVisible() ? view_.get() : nullptr, QStringLiteral("TVUflash station"),
                        QString::fromStdString(text));
}

void StationWindow::PortEvent(const PortStatus& port, const std::string& text, bool lasting) {
  if (lasting) view_->Note(port.label + ": " + text);
}

void StationWindow::PortError(const PortStatus& port, const std::string& text) { view_->Note(port.label + ": " + text); }

void StationWindow::UnitEnded(StationPort& port, const RunOutcome& outcome, const nlohmann::ordered_json&,
                              const std::string& result_line) {
  const std::size_t i = run_->PortIndex(port);
  if (i >= run_->port_count()) return;
  view_->UnitEnded(i, outcome.succeeded(), result_line);
  view_->Note(port.status().label + " unit " + std::to_string(port.status().unit) + ": " + result_line);
  offered_[i].clear();
  if (PortTile* t = view_->tile(i)) t->SetSerialTaken({});
}

void StationWindow::CableSuspect(const PortStatus& port) { view_->Note(CableWarning(port.label)); }

void StationWindow::FiguresChanged(const std::string&) { Render(); }

void StationWindow::RecordNotWritten(const PortStatus& port, const std::string& why) {
  view_->Note(port.label + ": " + why);
  ShowError(why);
}

}  // namespace tvu::gui
