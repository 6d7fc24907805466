#include "engine/line_back.h"

#include <cstdio>
#include <string>

#include "engine/run_end.h"
#include "engine/line_lost.h"
#include "engine/phases.h"
#include "engine/transfer_time.h"
#include "link/commands.h"

namespace tvu {
namespace {

// "LO" is in each of the boot block's lines that ask for a block or ask for it again.
constexpr std::string_view kRequestWord = "LO";
constexpr double kRetrySeconds = 0.1;
// A boot block drops a block that stopped in the middle once its line has been idle for a while
// and asks for it again; a line quiet for longer than any boot block waits means the unit holds
// no part of a block, so the next bytes sent cannot be taken as the rest of one.
constexpr double kQuietSeconds = 2.0;
// A line that never goes quiet is no unit waiting for a block.
constexpr double kQuietLimitSeconds = 20.0;

bool RequestComplete(std::string_view received) {
  const std::size_t word = received.find(kRequestWord);
  return word != std::string_view::npos && received.find('\r', word) != std::string_view::npos;
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", s);
  return text;
}

// Only a run whose end asks the unit for its flash checksum is resumed: that answer tells whether
// the unit the line came back on holds the whole file. A shorter upload or a factory run ends
// with no such question, so a resumed one could end in success on another unit, half-written.
bool EndIsVerified(const RunVars& v) { return v.MainUpload && v.BlockTotal >= kChecksumQueryBlocks; }

// Opens the port again with the settings it had (the serial component keeps them); true when it
// is open and its line is there.
bool Reopen(RunContext& c) {
  c.Serial1.SetOpen(false);
  c.Serial1.SetOpen(true);
  return c.Serial1.Open() && !c.Serial1.LineLost();
}

// Goes on with the block dialogue: `next` answers a request in the received text or sends the
// last block again.
void Resume(RunContext& c, const LineResume& resume, const std::string& why) {
  RunVars& v = c.v;
  v.AwaitingQuiet = false;
  if (!resume.keep_received) v.RxText.clear();
  c.CaptureWrite(why + ": " +
                     (resume.keep_received ? std::string("answering the unit's request")
                                           : "block " + std::to_string(v.BlockNumber) + " again"),
                 "[line]");
  // The silence limit counts from now: the gap was the line's, not the unit's.
  v.HeardFromUnit = false;
  v.LastHeardAt = c.clock.SteadySeconds();
  v.ReplyWaitTicks = 0;
  v.ResendWhy = ResendReason::LineBack;
  v.RunState = resume.next;
}

void LineIsBack(RunContext& c, double waited) {
  RunVars& v = c.v;
  v.AwaitingLine = false;
  ++v.Outcome.reconnects;
  c.display.LineBack(waited);
  c.Events().LineBack(waited);
  // A request the unit completed before the loss is answered at once: nothing was sent after it.
  const LineResume resume = ResumeAfterLineBack(v.RxText.str());
  if (resume.keep_received) {
    Resume(c, resume, "back after " + Seconds(waited) + " s");
    return;
  }
  c.CaptureWrite("back after " + Seconds(waited) + " s: waiting for a quiet line", "[line]");
  const double now = c.clock.SteadySeconds();
  v.AwaitingQuiet = true;
  v.QuietWaitFrom = now;
  v.QuietSince = now;
  v.HeardFromUnit = false;
}

// One tick of the wait for a quiet line. The unit may still hold the part of a block the loss
// cut off: anything sent now could be taken as its rest, and a spliced block whose 8-bit sum
// passes by chance would be written. So nothing goes out until the line has been quiet for
// longer than a boot block keeps a part block, or the unit asks for a block by itself.
void AwaitQuietLine(RunContext& c) {
  RunVars& v = c.v;
  const double now = c.clock.SteadySeconds();
  const std::string& received = v.RxText.str();
  if (RequestComplete(received)) {
    Resume(c, {State::BlockDialogue, true}, "the unit asked");
    return;
  }
  // Any byte since the last look restarts the quiet time (the received text has a bounded
  // length, so its size alone cannot tell).
  if (v.HeardFromUnit) {
    v.HeardFromUnit = false;
    v.QuietSince = now;
  }
  if (now - v.QuietSince + 0.001 >= kQuietSeconds) {
    Resume(c, {State::ResendBlock, false}, "quiet for " + Seconds(now - v.QuietSince) + " s");
    return;
  }
  if (now - v.QuietWaitFrom >= kQuietLimitSeconds) {
    v.AwaitingQuiet = false;
    c.CaptureWrite("the line did not go quiet within " + Seconds(kQuietLimitSeconds) + " s", "[line]");
    EndRunWithError(c,
                    "The line on " + c.PortLabel() + " came back but did not go quiet at block " +
                        std::to_string(v.BlockNumber) + " of " + std::to_string(v.BlockTotal) +
                        ": the unit has no working firmware",
                    RunEnd::UnexpectedResponse);
  }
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
  if (v.AwaitingQuiet && (v.RunState == State::Idle || c.Serial1.LineLost())) v.AwaitingQuiet = false;
  if (v.AwaitingQuiet) {
    AwaitQuietLine(c);
    // Once the wait is over, the block dialogue goes on in this same tick.
    return v.AwaitingQuiet || v.Outcome.ended();
  }
  if (!v.AwaitingLine) {
    if (limit <= 0 || v.RunState == State::Idle || !c.Serial1.LineLost()) return false;
    if (PhaseOf(v.RunState) != Phase::Transferring) return false;
    if (!EndIsVerified(v)) {
      c.CaptureWrite("lost at block " + std::to_string(v.BlockNumber) + " of " + std::to_string(v.BlockTotal) +
                         "; not waited for: " +
                         (v.MainUpload ? "under " + std::to_string(kChecksumQueryBlocks) +
                                             " blocks the unit is not asked for its checksum"
                                       : std::string("a factory run asks the unit for no checksum")) +
                         ", which alone could tell the unit it came back on",
                     "[line]");
      return false;
    }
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
    LineIsBack(c, waited);
    return true;
  }
  if (const std::string never = c.Serial1.LostLineNeverBack(); !never.empty()) {
    c.CaptureWrite("not taken back: " + never, "[line]");
    StopAwaitingLine(c);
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
