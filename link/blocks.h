#pragma once
// Upload blocks: the boot block asks for each 135-byte block of the block file in turn and asks
// again for one it did not accept.
#include "session/run_context.h"

namespace tvu {

// Reads the next 135 bytes of BlockFile, sends them, counts the block and shows the progress.
void SendNextBlock(RunContext& c);
// Sends BlockBuffer as it stands (also how a block is sent again); RxText is emptied first.
void WriteBlock(RunContext& c);
// The block's address, checksum and data as three capture lines.
void LogBlock(RunContext& c);

}  // namespace tvu
