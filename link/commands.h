#pragma once
// Commands to the unit, bare ("GO" + CR) or in the remote-control frame ("<" + address + "/" +
// command + CR), and the tick-by-tick wait for a reply line that contains an expected word.
#include <cstdint>
#include <string>
#include <string_view>

#include "session/run_context.h"

namespace tvu {

void WriteByte(RunContext& c, std::uint8_t value);
void WriteCommandFrame(RunContext& c, std::string_view address, std::string_view command, bool framed);
// Sends the command, ReplyWaitTicks := 0, RunState one up.
void SendCommand(RunContext& c, std::string_view address, std::string_view command, bool framed);
// One call per tick. Returns the reply line up to and including its CR (everything in RxText
// before the word belongs to it) and stores ok_state; stores timeout_state once ReplyWaitTicks
// reaches ReplyTimeoutTicks; returns empty while waiting.
ShortText AwaitReply(RunContext& c, std::string_view expected, std::int16_t timeout_state, std::int16_t ok_state);
// The same with LF as the end of the line (remote-control replies end in CR LF).
ShortText AwaitReplyLF(RunContext& c, std::string_view expected, std::int16_t timeout_state, std::int16_t ok_state);

}  // namespace tvu
