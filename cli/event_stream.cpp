/*
 * Turns a run's callbacks into JSON lines, handing each callback first to the next listener if
 * there is one. Every line goes through Emit, which puts out the opening event if the run has not
 * begun. Prepare has to come before the first event for the setup to be in that opening. End
 * closes the run and resets the stream, so one stream can serve several runs in turn.
 */
#include "cli/event_stream.h"

#include <cmath>

#include "record/json_text.h"

namespace tvu {
namespace {

// Progress a few times a second: enough for a screen, little for a pipe.
constexpr std::chrono::milliseconds kProgressEvery{250};

const char* WhyWord(ResendReason why) {
  switch (why) {
    case ResendReason::Requested: return "requested";
    case ResendReason::NoAnswer: return "no-answer";
    case ResendReason::Unknown: return "unknown-answer";
    case ResendReason::LineBack: return "line-back";
  }
  return "requested";
}

}  // namespace

const char* PhaseWord(Phase phase) {
  switch (phase) {
    case Phase::Idle: return "idle";
    case Phase::OpeningPort: return "opening-port";
    case Phase::Preparing: return "preparing";
    case Phase::WaitingForUnit: return "waiting-for-unit";
    case Phase::Erasing: return "erasing";
    case Phase::Transferring: return "transferring";
    case Phase::Closing: return "closing";
    case Phase::Querying: return "querying";
    case Phase::Ending: return "ending";
    case Phase::FactoryBootstrap: return "factory-bootstrap";
    case Phase::FactoryImage: return "factory-image";
    case Phase::FactoryEnding: return "factory-ending";
  }
  return "idle";
}

EventStream::EventStream(std::ostream& out, std::string port_label) : out_(out), port_(std::move(port_label)) {}

void EventStream::Emit(nlohmann::ordered_json event) {
  // Begin calls back into Emit; the test on the name lets its event through instead of starting
  // Begin again.
  if (!begun_ && event["event"] != "begin") Begin();
  nlohmann::ordered_json line;
  line["schema"] = kEventsSchema;
  line["event"] = event["event"];
  line["time"] = IsoLocalTime(std::chrono::system_clock::now());
  if (!port_.empty()) line["port"] = port_;
  // A field of the event replaces one already set under the same name, so begin's port, from the
  // setup, takes the label's place.
  for (auto& [key, value] : event.items()) {
    if (key != "event") line[key] = value;
  }
  // One write a line, flushed: a reader sees each event as it happens.
  out_ << JsonText(line) << std::endl;
}

void EventStream::Begin() {
  if (begun_) return;
  begun_ = true;
  nlohmann::ordered_json e;
  e["event"] = "begin";
  const auto text_or_null = [](const std::string& s) {
    return s.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(s);
  };
  e["kind"] = setup_ != nullptr ? text_or_null(setup_->kind) : nlohmann::ordered_json();
  e["input"] = setup_ != nullptr ? text_or_null(setup_->input) : nlohmann::ordered_json();
  e["port"] = setup_ != nullptr ? text_or_null(setup_->port) : nlohmann::ordered_json();
  e["device"] = setup_ != nullptr ? text_or_null(setup_->device) : nlohmann::ordered_json();
  Emit(std::move(e));
}

void EventStream::End(const nlohmann::ordered_json& record) {
  nlohmann::ordered_json e;
  e["event"] = "end";
  e["record"] = record;
  Emit(std::move(e));
  // A station's next unit on the port begins anew.
  begun_ = false;
  // Without this, a next run whose first phase equals the last one told would print no phase
  // event.
  phase_ = Phase::Idle;
}

void EventStream::StateEntered(State from, State to) {
  if (next_ != nullptr) next_->StateEntered(from, to);
  const Phase now = PhaseOf(to);
  // Idle is skipped without changing phase_, so transferring, idle, transferring gives one event.
  if (now == phase_ || now == Phase::Idle) return;
  phase_ = now;
  Emit({{"event", "phase"}, {"phase", PhaseWord(now)}});
}

void EventStream::BlockSent(std::int32_t number, std::int32_t total) {
  if (next_ != nullptr) next_->BlockSent(number, total);
  const auto now = std::chrono::steady_clock::now();
  // The first and last blocks pass whatever the time. In between, time counts from the last line
  // printed: with blocks 100 ms apart, block 1 is printed, 2 and 3 are dropped, and 4 goes out at
  // 300 ms.
  if (number != total && number != 1 && now - last_progress_ < kProgressEvery) return;
  last_progress_ = now;
  Emit({{"event", "progress"}, {"block", number}, {"total", total}});
}

void EventStream::BlockResent(std::int32_t number, std::int32_t total, ResendReason why) {
  if (next_ != nullptr) next_->BlockResent(number, total, why);
  Emit({{"event", "resend"}, {"block", number}, {"total", total}, {"why", WhyWord(why)}});
}

void EventStream::ReplyReceived(std::string_view reply) {
  if (next_ != nullptr) next_->ReplyReceived(reply);
}

void EventStream::Waiting(Wait what, int seconds, int limit) {
  if (next_ != nullptr) next_->Waiting(what, seconds, limit);
}

void EventStream::LineWaiting(int seconds, int limit) {
  if (next_ != nullptr) next_->LineWaiting(seconds, limit);
  // The loss is told at second 0; later seconds reach only the next listener.
  if (seconds == 0) Emit({{"event", "line-lost"}, {"limit", limit}});
}

void EventStream::LineBack(double seconds) {
  if (next_ != nullptr) next_->LineBack(seconds);
  // Rounded to hundredths: 2.347 becomes 234.7, then 235, and is written as 2.35.
  Emit({{"event", "line-back"}, {"after", std::round(seconds * 100) / 100}});
}

// Prints nothing itself: the closing line needs the record, which End is given.
void EventStream::Finished(const RunOutcome& outcome) {
  if (next_ != nullptr) next_->Finished(outcome);
}

}  // namespace tvu
