#include "engine/line_back.h"

#include <cstdio>
#include <string>

#include "engine/line_lost.h"
#include "engine/phases.h"
#include "link/commands.h"

namespace tvu {
namespace {

// "LO" is in each of the boot block's lines that ask for a block or ask for it again.
constexpr std::string_view kRequestWord = "LO";
constexpr double kRetrySeconds = 0.1;

bool RequestComplete(std::string_view received) {
  const std::size_t word = received.find(kRequestWord);
  return word != std::string_view::npos && received.find('\r', word) != std::string_view::npos;
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", s);
  return text;
}

// Opens the port again with the settings it had (the serial component keeps them); true when it
// is open and its line is there.
bool Reopen(RunContext& c) {
  c.Serial1.SetOpen(false);
  c.Serial1.SetOpen(true);
  return c.Serial1.Open() && !c.Serial1.LineLost();
}

void GoOn(RunContext& c, double waited) {
  RunVars& v = c.v;
  v.AwaitingLine = false;
  ++v.Outcome.reconnects;
  const LineResume resume = ResumeAfterLineBack(v.RxText.str());
  if (!resume.keep_received) v.RxText.clear();
  c.CaptureWrite("back after " + Seconds(waited) + " s: " +
                     (resume.keep_received ? std::string("answering the unit's request")
                                           : "block " + std::to_string(v.BlockNumber) + " again"),
                 "[line]");
  // The silence limit counts from now: the gap was the line's, not the unit's.
  v.HeardFromUnit = false;
  v.LastHeardAt = c.clock.SteadySeconds();
  v.ReplyWaitTicks = 0;
  v.ResendWhy = ResendReason::LineBack;
  v.RunState = resume.next;
  c.display.LineBack(waited);
  c.Events().LineBack(waited);
}

}  // namespace

LineResume ResumeAfterLineBack(std::string_view received) {
  if (RequestComplete(received)) return {State::BlockDialogue, true};
  return {State::ResendBlock, false};
}

bool AwaitLineBack(RunContext& c) {
  RunVars& v = c.v;
  const int limit = c.limits.reconnect_within_seconds;
  const double now = c.clock.SteadySeconds();
  if (!v.AwaitingLine) {
    if (limit <= 0 || v.RunState == State::Idle || !c.Serial1.LineLost()) return false;
    if (PhaseOf(v.RunState) != Phase::Transferring) return false;
    v.AwaitingLine = true;
    v.LineLostAt = now;
    v.LineWaitSecondsTold = -1;
    c.CaptureWrite("lost at block " + std::to_string(v.BlockNumber) + " of " + std::to_string(v.BlockTotal) +
                       "; waiting up to " + std::to_string(limit) + " s for it to come back",
                   "[line]");
    c.Serial1.SetOpen(false);
  }
  const double waited = now - v.LineLostAt;
  // The device is looked for a few times a second, whatever the timer's period.
  const bool try_now = waited == 0 || now - v.LineTriedAt >= kRetrySeconds;
  if (try_now) v.LineTriedAt = now;
  if (try_now && Reopen(c)) {
    GoOn(c, waited);
    return true;
  }
  // A millisecond for rounding, as the silence limit has.
  if (waited + 0.001 >= limit) {
    c.CaptureWrite("not back within " + std::to_string(limit) + " s", "[line]");
    StopAwaitingLine(c);
    return true;
  }
  const int whole = static_cast<int>(waited);
  if (whole != v.LineWaitSecondsTold) {
    v.LineWaitSecondsTold = whole;
    c.display.LineWait(whole, limit);
    c.Events().LineWaiting(whole, limit);
  }
  return true;
}

void StopAwaitingLine(RunContext& c) {
  if (!c.v.AwaitingLine) return;
  c.v.AwaitingLine = false;
  // The port stays closed: the serial component still says its line was lost.
  c.Serial1.SetOpen(false);
  EndRunIfLineLost(c);
}

}  // namespace tvu
