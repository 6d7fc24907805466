#pragma once
// Commands to the unit, bare ("GO" + CR) or in the remote-control frame ("<" + address + "/" +
// command + CR), and the tick-by-tick wait for a reply line that contains an expected word.
// These routines report; the state that calls them decides where the run goes.
#include <cstdint>
#include <string>
#include <string_view>

#include "link/line.h"

namespace tvu {

void WriteByte(Line& c, std::uint8_t value);

// Sends `command` + CR (RxText emptied first, the text logged with "[out]"); ReplyWaitTicks := 0.
void SendBareCommand(Line& c, std::string_view command);
// Sends "<" + `address` + "/" + `command` + CR the same way; ReplyWaitTicks := 0.
void SendFramedCommand(Line& c, std::string_view address, std::string_view command);

enum class WaitStatus : std::uint8_t {
  Waiting,   // no whole reply line yet; call again next tick
  Received,  // the reply line was taken out of RxText
  TimedOut,  // ReplyWaitTicks reached ReplyTimeoutTicks (RxText was not looked at)
};

struct AwaitResult {
  WaitStatus status = WaitStatus::Waiting;
  ShortText reply;  // the reply line, empty unless Received
};

// One call per tick: ReplyWaitTicks one up, then looks for `expected` in RxText and for the CR
// behind it. A found line (everything in RxText before the word belongs to it) is taken out of
// RxText, of which at most 125 characters behind it are kept. Called between ticks (a step from
// an arriving line) it neither counts a tick nor times out.
AwaitResult AwaitReply(Line& c, std::string_view expected);
// True when AwaitReply would find its line in RxText now.
bool ReplyLineWaiting(const Line& c, std::string_view expected);
// The same with LF as the end of the line (remote-control replies end in CR LF).
AwaitResult AwaitReplyLF(Line& c, std::string_view expected);

// Tells the observer, once a whole second of a wait has passed with no answer, what the run
// waits for and for how long it has waited (`ticks` of `limit_ticks`).
void ReportWaiting(Line& c, Wait what, int ticks, int limit_ticks);

}  // namespace tvu
