#include "link/commands.h"

#include <string>

namespace tvu {
namespace {

// The line end is searched only within the 125 characters that start with the expected word,
// and only 125 characters after it are kept.
constexpr std::size_t kReplyWindow = 125;

ShortText Await(RunContext& c, std::string_view expected, char line_end, std::int16_t timeout_state,
                std::int16_t ok_state) {
  RunVars& v = c.v;
  ++v.ReplyWaitTicks;
  if (v.ReplyWaitTicks >= v.ReplyTimeoutTicks) {
    v.RunState = timeout_state;
    return {};
  }
  const std::string& rx = v.RxText.str();
  const std::size_t p = rx.find(expected);
  if (p == std::string::npos) return {};
  const std::string_view piece = std::string_view(rx).substr(p, kReplyWindow);
  const std::size_t q = piece.find(line_end);
  if (q == std::string_view::npos) return {};
  const std::size_t end = p + q + 1;  // just behind the line end
  ShortText reply(std::string_view(rx).substr(0, end));
  v.RxText = std::string_view(rx).substr(end, kReplyWindow);
  v.RunState = ok_state;
  return reply;
}

}  // namespace

void WriteByte(RunContext& c, std::uint8_t value) { c.Serial1.SendByte(value); }

void WriteCommandFrame(RunContext& c, std::string_view address, std::string_view command, bool framed) {
  c.v.RxText.clear();
  std::string text;
  if (framed) {
    text.append("<").append(address).append("/");
  }
  text.append(command).append("\r");
  c.CaptureWrite(text, "[out]");
  for (const char ch : text) WriteByte(c, static_cast<std::uint8_t>(ch));
}

void SendCommand(RunContext& c, std::string_view address, std::string_view command, bool framed) {
  WriteCommandFrame(c, address, command, framed);
  c.v.ReplyWaitTicks = 0;
  ++c.v.RunState;
}

ShortText AwaitReply(RunContext& c, std::string_view expected, std::int16_t timeout_state, std::int16_t ok_state) {
  return Await(c, expected, '\r', timeout_state, ok_state);
}

ShortText AwaitReplyLF(RunContext& c, std::string_view expected, std::int16_t timeout_state,
                       std::int16_t ok_state) {
  return Await(c, expected, '\n', timeout_state, ok_state);
}

}  // namespace tvu
