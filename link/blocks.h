#pragma once
// Upload blocks: the boot block asks for each 135-byte block of the block file in turn and asks
// again for one it did not accept.
#include "link/line.h"

namespace tvu {

// Reads the next 135 bytes of BlockFile, sends them and counts the block (BlockNumber one up).
void SendNextBlock(Line& c);
// Sends BlockBuffer as it stands (also how a block is sent again); RxText is emptied first.
void WriteBlock(Line& c);
// The block's address, checksum and data as three capture lines.
void LogBlock(Line& c);

}  // namespace tvu
