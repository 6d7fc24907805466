/*
 * Matches incoming bytes with a script of requests and gives back the scripted answers at their
 * planned times. Receive walks the current step byte by byte; a finished step goes to Answer,
 * which puts its chunks into the queue out_, and Advance moves the clock now_ on and releases what
 * has fallen due. A line drop travels in the same queue: Advance stops at it, the host collects it
 * through TakeLineDrop, and LineReopened lets the queue run again. The host has to call Advance
 * before Receive, as answers are timed from now_.
 */
#include "sim/replay_unit.h"

#include <cmath>
#include <cstdio>

namespace tvu::sim {

// The limit counts input bytes, not characters written: "A", a carriage return and 0x05 come out
// as A[cr]<05> and use up three. Exactly `max` bytes get no dots.
std::string ShowBytes(const std::string& bytes, std::size_t max) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size() && i < max; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r') {
      out += "[cr]";
    } else if (c == '\n') {
      out += "[lf]";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      out += hex;
    }
  }
  if (bytes.size() > max) out += "...";
  return out;
}

namespace {

// After its last request the session lasts as long as the log shows, and this much longer for
// the log's whole seconds and a program slower than the one captured.
constexpr double kLingerMs = 2500;
// A log whose times cannot be read: longer than any of the program's waits for an answer.
constexpr double kUnknownTailMs = 60000;

std::string ShowSeconds(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", ms / 1000);
  return text;
}

}  // namespace

ReplayUnit::ReplayUnit(ReplayScript script, double tick_ms) : script_(std::move(script)), tick_ms_(tick_ms) {
  Answer(script_.greeting);
}

void ReplayUnit::Say(const std::string& text) {
  if (report_) report_(text);
}

// Times add up from piece to piece: at 50 ms a tick, pieces of 2 and 3 ticks fall due 100 and 250
// ms from now. A gap without end makes the times of the pieces behind it infinite, so they never
// fall due.
void ReplayUnit::Answer(const std::vector<ReplayChunk>& chunks) {
  double at = now_;
  for (const ReplayChunk& c : chunks) {
    at += c.ticks * tick_ms_;
    out_.push_back({at, c.bytes, c.line_drop, c.gap_ms});
    if (c.line_drop) at += c.gap_ms;
  }
}

// Needs next_ and matched_ as they were before the wrong byte: the bytes matched so far are taken
// from the script, being equal to those received.
void ReplayUnit::Depart(std::uint8_t got) {
  departed_ = true;
  const ReplayStep& step = script_.steps[next_];
  const std::string sent = step.request.substr(0, matched_) + static_cast<char>(got);
  Say("the program departs from the capture at line " + std::to_string(step.line) + ": the capture has \"" +
      step.what + "\", the program sent \"" + ShowBytes(sent) + "\" (byte " + std::to_string(matched_ + 1) +
      " differs); the unit says nothing more");
  out_.clear();
}

void ReplayUnit::Receive(const std::uint8_t* data, std::size_t n, std::uint32_t /*program_baud*/) {
  for (std::size_t i = 0; i < n && !departed_; ++i) {
    if (next_ >= script_.steps.size()) {
      if (!past_end_) {
        past_end_ = true;
        Say("the program goes on after the capture's last request (line " +
            std::to_string(script_.steps.empty() ? script_.first_line : script_.steps.back().line) +
            "): it sends \"" + ShowBytes(std::string(reinterpret_cast<const char*>(data + i), n - i)) +
            "\"; the unit says nothing more");
      }
      return;
    }
    const ReplayStep& step = script_.steps[next_];
    if (static_cast<char>(data[i]) != step.request[matched_]) {
      Depart(data[i]);
      return;
    }
    // A request may be spread over several calls, and one call may finish several requests, so the
    // position is kept in members. `step` still means the finished request after next_ has moved
    // on.
    if (++matched_ == step.request.size()) {
      matched_ = 0;
      ++next_;
      Answer(step.answer);
      if (next_ == script_.steps.size()) {
        Say("the capture's last request (line " + std::to_string(step.line) + ", \"" + step.what + "\") has come");
      }
    }
  }
}

// With a tail of 4 s in the log, the replay is over 6500 ms after played_at_.
bool ReplayUnit::Over() const {
  if (departed_) return true;
  if (played_at_ < 0) return false;
  const double tail = script_.tail_seconds >= 0 ? script_.tail_seconds * 1000 : kUnknownTailMs;
  return now_ - played_at_ >= tail + kLingerMs;
}

std::vector<std::uint8_t> ReplayUnit::Advance(double ms, std::uint32_t /*program_baud*/) {
  now_ += ms;
  // Looked at before the queue is emptied below, so the time is taken on the call after the last
  // piece went, and not while a drop still waits for the host.
  if (played_at_ < 0 && next_ == script_.steps.size() && out_.empty() && !drop_due_) played_at_ = now_;
  std::vector<std::uint8_t> bytes;
  // While the line is away nothing goes out; what follows the drop waits for the host.
  while (!line_away_ && !out_.empty() && out_.front().at <= now_) {
    const Pending p = std::move(out_.front());
    out_.pop_front();
    if (p.line_drop) {
      line_away_ = true;
      drop_due_ = p.gap_ms;
      // Counted from the planned time rather than now_, to agree with the times of the pieces
      // queued behind the drop.
      back_at_ = p.at + p.gap_ms;
      break;
    }
    bytes.insert(bytes.end(), p.bytes.begin(), p.bytes.end());
  }
  return bytes;
}

// The swap empties drop_due_, so a drop is handed over once however often the host asks.
std::optional<double> ReplayUnit::TakeLineDrop() {
  std::optional<double> due;
  due.swap(drop_due_);
  if (due) {
    Say(std::isinf(*due) ? std::string("the line drops for good, as in the capture")
                         : "the line drops for " + ShowSeconds(*due) + " s, as in the capture");
  }
  return due;
}

void ReplayUnit::LineReopened() {
  if (!line_away_) return;
  line_away_ = false;
  Say("the program has its port open again");
  // The log's ticks after the return count from the program's opening of its port.
  const double late = now_ - back_at_;
  if (late > 0) {
    for (Pending& p : out_) p.at += late;
  }
}

// now_ runs on, so the greeting is timed from this moment.
void ReplayUnit::PowerCycle() {
  out_.clear();
  drop_due_.reset();
  line_away_ = false;
  next_ = 0;
  matched_ = 0;
  departed_ = false;
  past_end_ = false;
  played_at_ = -1;
  Answer(script_.greeting);
}

}  // namespace tvu::sim
