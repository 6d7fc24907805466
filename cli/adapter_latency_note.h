#pragma once
// A USB adapter whose latency timer stays high holds each "SEND BLOCK" that long. A block a tick
// then takes two ticks once the block, the unit's request and the hold pass the 50 ms tick (at
// 38400 baud behind a 16 ms timer), and with --fast every block waits the whole hold. The run says
// so once, with what it costs and how to set the timer.
#include <cstdint>
#include <string>

namespace tvu {

// Milliseconds a block takes at `baud` behind a `latency_ms` timer: a whole number of 50 ms ticks,
// or with `fast` the line's own time plus the hold.
double BlockMsBehindAdapter(int latency_ms, std::uint32_t baud, bool fast);

// The note for a timer that stays at `latency_ms`, or empty where it costs nothing. `setting` is
// how to set it to 1 ms.
std::string SlowAdapterNote(int latency_ms, std::uint32_t baud, bool fast, const std::string& setting);

}  // namespace tvu
