#include "station/station_port.h"

#include <cstdio>

#include "station/open_problem_text.h"
#include "engine/phases.h"
#include "engine/stopped_run.h"
#include "record/run_record.h"

namespace tvu {
namespace {

// A port that was lost is tried again this often.
constexpr auto kReopenPeriod = std::chrono::seconds(1);
// A plain log shows the progress of a transfer every this many blocks.
constexpr std::int32_t kPlainProgressBlocks = 500;

// The handshake ran out with no unit on the line: not a failed unit, the port is still waiting.
bool NoUnitYet(const RunOutcome& o) { return o.end == RunEnd::TimedOut && o.waited_for == Wait::Ready; }

PortPhase PhaseOfState(State s, PortPhase now) {
  switch (PhaseOf(s)) {
    case Phase::WaitingForUnit: return PortPhase::Waiting;
    case Phase::Erasing: return PortPhase::Erasing;
    case Phase::Transferring: return PortPhase::Sending;
    case Phase::Closing: return PortPhase::Closing;
    case Phase::Querying: return PortPhase::Checking;
    default: return now;
  }
}

std::string Percent(std::int32_t n, std::int32_t total) {
  return std::to_string(total > 0 ? static_cast<int>(static_cast<std::int64_t>(n) * 100 / total) : 0) + "%";
}

}  // namespace

const char* PortPhaseName(PortPhase phase) {
  switch (phase) {
    case PortPhase::Opening: return "opening";
    case PortPhase::Serial: return "serial?";
    case PortPhase::Waiting: return "waiting";
    case PortPhase::Erasing: return "erasing";
    case PortPhase::Sending: return "sending";
    case PortPhase::Closing: return "closing";
    case PortPhase::Checking: return "checking";
    case PortPhase::Reopening: return "reopening";
    case PortPhase::Done: return "done";
  }
  return "?";
}

StationPort::StationPort(StationPortSetup setup, PortLine& line, StationListener& listener)
    : setup_(std::move(setup)), line_(line), listener_(listener), driver_(line.MakeDriver()),
      q_(std::make_unique<QuietOperator>(*driver_, setup_.form, setup_.process_messages)) {
  status_.label = setup_.label;
  TForm1& f = q_->form;
  f.ShowError = [this](const std::string& m) {
    last_error_ = m;
    if (!errors_quiet_) listener_.PortError(status_, m);
  };
  f.ShowWarning = [this](const std::string& m) { listener_.PortError(status_, "warning: " + m); };
  f.ctx->events = this;
  // -v: the capture log's lines as they are made, whether or not Capture.txt is written.
  if (setup_.verbose) f.capture->trace = [this](const std::string& line) { listener_.PortTrace(status_, line); };
}

StationPort::~StationPort() {
  if (q_) {
    q_->form.ctx->events = nullptr;
    q_->form.capture->trace = nullptr;
  }
}

void StationPort::Start() {
  TForm1& f = q_->form;
  f.FormActivate();
  started_ = true;
  if (setup_.capture && !q_->op.Click(&TForm1::BtnCaptureFileClick)) {
    listener_.PortError(status_, "the capture log could not be started");
  }
  f.ChoosePort(line_.ComNumber());
  f.ChooseBaudRate(setup_.baud);
  OpenPort();
}

void StationPort::OpenPort() {
  unit_started_ = std::chrono::system_clock::now();
  status_.phase = reopening_ ? PortPhase::Reopening : PortPhase::Opening;
  // "&Software Upload": the port states open the port.
  if (!q_->op.Click(&TForm1::Btn2UploadClick)) {
    listener_.PortError(status_, "the upload could not be started");
    Finish();
  }
}

void StationPort::Tick() {
  if (Done()) return;
  q_->form.Timer1Timer();
  Step();
}

void StationPort::Step() {
  TForm1& f = q_->form;
  if (!f.Idle()) return;  // the states are at work
  switch (status_.phase) {
    case PortPhase::Done:
      return;
    case PortPhase::Serial:
      TakeSerial();
      return;
    case PortPhase::Reopening:
      if (f.v.Outcome.ended() && !f.Offered().choose_file) {
        NoteOpenProblem();
        // An attempt is under way or has failed: try again when the period is up.
        if (Clock::now() < retry_at_) return;
        retry_at_ = Clock::now() + kReopenPeriod;
        q_->op.Click(&TForm1::BtnBackToStartClick);
        OpenPort();
        return;
      }
      if (f.Offered().choose_file) ChooseBlockFile();
      return;
    case PortPhase::Opening:
      if (f.Offered().start_upload) {
        StartUnit();
      } else if (f.Offered().choose_file) {
        ChooseBlockFile();
      } else if (f.v.Outcome.ended() && setup_.count == 0) {
        // The port did not open at the start (another program holds it, it is not plugged in
        // yet) and the station runs until stopped: it is tried again as a lost port is. No unit
        // was being done, so there is nothing to record.
        if (NoteOpenProblem()) {
          PortGone(open_problem_);
        } else {
          PortGone(f.v.Outcome.message.empty() ? std::string("port did not open") : f.v.Outcome.message);
        }
      } else if (f.v.Outcome.ended()) {
        // The port did not open at the start: no unit can be done on it. Its result line and
        // record say why, as the driver found it (the device tried, the system's reason, what
        // to do).
        RunOutcome o = f.v.Outcome;
        if (NoteOpenProblem()) o.message = open_problem_;
        FinishUnit(o);
        Finish();
      }
      return;
    case PortPhase::Waiting:
    case PortPhase::Erasing:
    case PortPhase::Sending:
    case PortPhase::Closing:
    case PortPhase::Checking:
      if (f.Offered().start_upload && !f.v.Outcome.ended()) {
        StartUnit();  // Repeat Upload came back to "ready to start"
      } else {
        RunEnded();
      }
      return;
  }
}

void StationPort::ChooseBlockFile() {
  TForm1& f = q_->form;
  open_problem_.clear();
  if (reopening_) {
    reopening_ = false;
    errors_quiet_ = false;
    Event("port open again", true);
  }
  // The block file the station made: OpenBlockFile counts it and the window is ready to start.
  last_error_.clear();
  q_->op.ChooseFile(setup_.block_file);
  status_.phase = PortPhase::Opening;
  if (f.Idle() && !f.Offered().start_upload) {
    listener_.PortError(status_, "the block file could not be opened: " + last_error_);
    FinishUnit(f.v.Outcome);
    Finish();
  }
}

void StationPort::StartUnit() {
  const int unit = status_.ok + status_.failed + 1;
  if (setup_.serials != nullptr && serial_unit_ != unit) {
    // The unit is not started before its serial number is known.
    status_.unit = unit;
    if (status_.phase != PortPhase::Serial) Event("waiting for the serial number of unit " + std::to_string(unit));
    status_.phase = PortPhase::Serial;
    TakeSerial();
    return;
  }
  unit_found_ = false;
  unit_started_ = std::chrono::system_clock::now();
  status_.unit = unit;
  status_.block = 0;
  status_.blocks = q_->form.v.BlockTotal;
  status_.rate = 0;
  status_.resends = 0;
  first_block_ = 0;
  last_plain_block_ = 0;
  status_.phase = PortPhase::Waiting;
  if (announced_unit_ != status_.unit) {
    announced_unit_ = status_.unit;
    Event("waiting for a unit");
  }
  // "Start &Upload": the unit is switched on (or connected) whenever it comes.
  if (!q_->op.Click(&TForm1::BtnStartRunClick)) {
    listener_.PortError(status_, "the upload could not be started");
    Finish();
  }
}

void StationPort::TakeSerial() {
  SerialSource& source = *setup_.serials;
  while (const std::optional<std::string> given = source.Take()) {
    const std::string serial = TrimSerial(*given);
    if (serial.empty()) continue;  // a blank line asks nothing
    const SerialVerdict verdict = setup_.serial_gate ? setup_.serial_gate->Check(serial) : SerialVerdict{};
    if (!verdict.refusal.empty()) {
      listener_.PortError(status_, verdict.refusal + "; give the serial number again");
      continue;
    }
    if (!verdict.note.empty()) listener_.PortError(status_, "warning: " + verdict.note);
    if (setup_.serial_gate) setup_.serial_gate->Claim(serial, setup_.label);
    unit_serial_ = serial;
    serial_unit_ = status_.ok + status_.failed + 1;
    Event("unit S/N " + serial);
    StartUnit();
    return;
  }
  if (source.Ended()) {
    Event("no more serial numbers", true);
    Finish();
  }
}

void StationPort::RunEnded() {
  TForm1& f = q_->form;
  const RunOutcome& o = f.v.Outcome;
  if (!unit_found_ && NoUnitYet(o)) {
    // No unit answered within the handshake window: the port goes on waiting (Repeat Upload,
    // Start Upload again). The capture log has the first pass; of the next only their count.
    ++idle_passes_;
    if (f.capture->On()) {
      f.capture->CountWaitingPasses(idle_passes_);
      f.capture->HoldWaiting();
    }
    if (f.Offered().repeat_upload && q_->op.Click(&TForm1::BtnRepeatUploadClick)) return;
    NextUnit();
    return;
  }
  if (!unit_found_ && o.end == RunEnd::PortLost) {
    PortGone();  // no unit was being done
    return;
  }
  FinishUnit(o);
  if (CountReached()) {
    Finish();
    return;
  }
  if (o.end == RunEnd::PortLost) {
    PortGone();
    return;
  }
  // The operator takes the unit off and connects the next one.
  line_.PowerCycle();
  NextUnit();
}

void StationPort::NextUnit() {
  TForm1& f = q_->form;
  status_.phase = PortPhase::Waiting;
  if (f.Offered().repeat_upload) {
    // "&Repeat Upload": the same block file again, back to "ready to start".
    if (q_->op.Click(&TForm1::BtnRepeatUploadClick)) return;
  }
  // A run that ended without offering Repeat Upload: back to the start and open the port again.
  q_->op.Click(&TForm1::BtnBackToStartClick);
  OpenPort();
}

bool StationPort::NoteOpenProblem() {
  const RunOutcome& o = q_->form.v.Outcome;
  if (o.end != RunEnd::PortNotOpened) return false;
  open_problem_ = OpenProblemText(o.message, driver_->OpenProblemLines());
  return true;
}

void StationPort::PortGone(const std::string& what) {
  // The reason's last sentence ends here.
  const bool stop = !what.empty() && what.back() == '.';
  Event((stop ? what.substr(0, what.size() - 1) : what) + "; trying it again every second", true);
  idle_passes_ = 0;
  q_->form.capture->EndHold();
  reopening_ = true;
  errors_quiet_ = true;
  status_.phase = PortPhase::Reopening;
  retry_at_ = Clock::now() + kReopenPeriod;
  q_->op.Click(&TForm1::BtnBackToStartClick);
  // The window has no run now; the next attempt starts when the period is up.
  q_->form.AbandonRun(RunEnd::PortLost);
}

void StationPort::FinishUnit(const RunOutcome& outcome) {
  // The unit that ends is the one after those counted, whichever way its run began (a Repeat
  // Upload whose new run ends in the same tick never comes back to "ready to start").
  status_.unit = status_.ok + status_.failed + 1;
  listener_.UnitEnded(*this, outcome);
  if (setup_.serial_gate != nullptr) setup_.serial_gate->Release(unit_serial_);
  if (outcome.succeeded()) {
    ++status_.ok;
  } else {
    ++status_.failed;
  }
  status_.last_result = std::string(ResultWord(outcome.end));
  unit_found_ = false;
}

bool StationPort::CountReached() const {
  return setup_.count > 0 && status_.ok + status_.failed >= setup_.count;
}

void StationPort::Finish() {
  if (status_.phase == PortPhase::Done) return;
  status_.phase = PortPhase::Done;
  if (setup_.serials != nullptr) setup_.serials->Withdraw();
  // A serial taken for a unit that never started is free for another port.
  if (setup_.serial_gate != nullptr && serial_unit_ > status_.ok + status_.failed) setup_.serial_gate->Release(unit_serial_);
  for (const std::string& e : q_->op.Shutdown()) listener_.PortError(status_, e);
  char text[64];
  std::snprintf(text, sizeof text, "done: %d ok, %d failed", status_.ok, status_.failed);
  Event(text, true);
}

void StationPort::Stop() {
  if (!started_ || Done()) return;
  TForm1& f = q_->form;
  if (unit_found_ && !f.v.Outcome.ended()) {
    const RunOutcome stopped = StoppedOutcome(f.v, q_->clock.TimeOfDay());
    FinishUnit(stopped);
  }
  Finish();
}

double StationPort::MsPerBlock() const {
  return transfer_blocks_ > 0 ? transfer_ms_ / static_cast<double>(transfer_blocks_) : 0.0;
}

void StationPort::Event(const std::string& text, bool lasting) { listener_.PortEvent(status_, text, lasting); }

void StationPort::StateEntered(State from, State to) {
  if (PhaseOf(from) == Phase::WaitingForUnit && PhaseOf(to) == Phase::Erasing) {
    unit_found_ = true;
    idle_passes_ = 0;
    q_->form.capture->EndHold();
    unit_started_ = std::chrono::system_clock::now();
    Event("unit answered; erasing its flash");
  }
  const PortPhase before = status_.phase;
  if (status_.phase == PortPhase::Waiting || status_.phase == PortPhase::Erasing ||
      status_.phase == PortPhase::Sending || status_.phase == PortPhase::Closing ||
      status_.phase == PortPhase::Checking) {
    status_.phase = PhaseOfState(to, status_.phase);
  }
  if (PhaseOf(to) == Phase::Closing && PhaseOf(from) == Phase::Transferring && first_block_ > 0) {
    // The unit has asked past the last block: the transfer's time per block.
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - first_block_at_).count();
    transfer_ms_ += ms;
    transfer_blocks_ += status_.blocks - first_block_ + 1;
  }
  if (before != status_.phase && status_.phase == PortPhase::Checking) Event("asking the unit for its checksum");
}

void StationPort::BlockSent(std::int32_t number, std::int32_t total) {
  const auto now = Clock::now();
  if (first_block_ == 0) {
    first_block_ = number;
    first_block_at_ = now;
    Event("sending " + std::to_string(total) + " blocks");
  }
  status_.block = number;
  status_.blocks = total;
  const double secs = std::chrono::duration<double>(now - first_block_at_).count();
  status_.rate = secs > 0.5 ? (number - first_block_) / secs : 0.0;
  if (number - last_plain_block_ >= kPlainProgressBlocks || number == total) {
    last_plain_block_ = number;
    char text[96];
    std::snprintf(text, sizeof text, "block %d of %d (%s), %.1f blocks/s", static_cast<int>(number),
                  static_cast<int>(total), Percent(number, total).c_str(), status_.rate);
    Event(text);
  }
}

void StationPort::BlockResent(std::int32_t number, std::int32_t, ResendReason why) {
  ++status_.resends;
  const char* reason = why == ResendReason::Requested ? "the unit asked for it"
                       : why == ResendReason::NoAnswer ? "no answer"
                       : why == ResendReason::LineBack ? "the line came back"
                                                        : "an answer the program does not know";
  Event("block " + std::to_string(number) + " sent again (" + reason + "), " + std::to_string(status_.resends) +
        " resends so far");
}

void StationPort::LineWaiting(int seconds, int) {
  Event("line lost, waiting for it to come back (" + std::to_string(seconds) + " s)", seconds == 0);
}

void StationPort::LineBack(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "line back after %.1f s, the upload goes on", seconds);
  Event(text, true);
}

}  // namespace tvu
