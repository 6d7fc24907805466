#pragma once
// How long a main upload takes by this program's own transfer: the handshake and the unit's
// erase, the blocks (one a tick, or with fast transfer one each time the line has carried the
// block and the unit's request), the closing words and, for a large image, the unit's restart and
// the checksum query. The window's own estimate (UploadTimeText) stays the form's formula.
#include <cstdint>
#include <initializer_list>
#include <string>

namespace tvu {

// The unit restarts into its application for this many ticks before it is asked.
inline constexpr int kRebootTicks = 90;
// From this many blocks on, the unit is asked for its flash checksum after the upload.
inline constexpr std::int32_t kChecksumQueryBlocks = 2000;

// Milliseconds one block takes: a tick, or with fast transfer the line's time for the block and
// the request plus the unit's turnaround.
double TransferMsPerBlock(unsigned baud, bool fast);

// Seconds from "Start Upload" to the result, for `blocks` blocks.
double TransferSeconds(std::int32_t blocks, unsigned baud, bool fast);

// The fast transfer's estimate in the window's words (" about 1.5 minutes").
std::string FastUploadTimeText(std::int32_t blocks, unsigned baud);

// "m:ss".
std::string MinutesSecondsText(double seconds);

// The line info and convert add after the form's estimate: each rate without and with --fast,
// "Expected time: 38400 baud 1:51 (--fast 1:29), 57600 baud 1:51 (--fast 1:02)".
std::string ExpectedTimeLine(std::int32_t blocks, std::initializer_list<unsigned> bauds);

}  // namespace tvu
