#include "link/commands.h"

#include <string>

namespace tvu {
namespace {

// The line end is searched only within the 125 characters that start with the expected word,
// and only 125 characters after it are kept.
constexpr std::size_t kReplyWindow = 125;

// Where the line with `expected` ends in `rx` (just behind its line end); npos while it is not
// all there.
std::size_t ReplyLineEnd(const std::string& rx, std::string_view expected, char line_end) {
  const std::size_t p = rx.find(expected);
  if (p == std::string::npos) return std::string::npos;
  const std::string_view piece = std::string_view(rx).substr(p, kReplyWindow);
  const std::size_t q = piece.find(line_end);
  if (q == std::string_view::npos) return std::string::npos;
  return p + q + 1;
}

AwaitResult Await(Line& c, std::string_view expected, char line_end) {
  RunVars& v = c.v;
  // A step taken between ticks is no tick: the limit keeps its length in seconds.
  if (!c.between_ticks) {
    ++v.ReplyWaitTicks;
    if (v.ReplyWaitTicks >= v.ReplyTimeoutTicks) return {WaitStatus::TimedOut, {}};
  }
  const std::string& rx = v.RxText.str();
  const std::size_t end = ReplyLineEnd(rx, expected, line_end);
  if (end == std::string::npos) return {};
  AwaitResult result{WaitStatus::Received, ShortText(std::string_view(rx).substr(0, end))};
  v.RxText = std::string_view(rx).substr(end, kReplyWindow);
  c.Events().ReplyReceived(result.reply);
  return result;
}

void SendText(Line& c, const std::string& text) {
  c.v.RxText.clear();  // the wait that follows sees only what comes after the command
  c.CaptureWrite(text, "[out]");
  for (const char ch : text) WriteByte(c, static_cast<std::uint8_t>(ch));
  c.v.ReplyWaitTicks = 0;
}

}  // namespace

void WriteByte(Line& c, std::uint8_t value) { c.Serial1.SendByte(value); }

void SendBareCommand(Line& c, std::string_view command) {
  std::string text(command);
  text.append("\r");
  SendText(c, text);
}

void SendFramedCommand(Line& c, std::string_view address, std::string_view command) {
  std::string text("<");
  text.append(address).append("/").append(command).append("\r");
  SendText(c, text);
}

AwaitResult AwaitReply(Line& c, std::string_view expected) { return Await(c, expected, '\r'); }

AwaitResult AwaitReplyLF(Line& c, std::string_view expected) { return Await(c, expected, '\n'); }

bool ReplyLineWaiting(const Line& c, std::string_view expected) {
  return ReplyLineEnd(c.v.RxText.str(), expected, '\r') != std::string::npos;
}

void ReportWaiting(Line& c, Wait what, int ticks, int limit_ticks) {
  if (ticks <= 0 || ticks % kTicksPerSecond != 0) return;
  c.Events().Waiting(what, ticks / kTicksPerSecond, limit_ticks / kTicksPerSecond);
}

}  // namespace tvu
