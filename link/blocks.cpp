/*
 * Sends the 135-byte blocks of an upload from one shared buffer, which keeps the last block so
 * that WriteBlock alone can repeat it.
 */
#include "link/blocks.h"

#include "base/block_layout.h"
#include "base/hex_text.h"
#include "link/commands.h"

namespace tvu {

void SendNextBlock(Line& c) {
  RunVars& v = c.v;
  v.BlockFile.Read(v.BlockBuffer.data(), v.BlockBuffer.size());
  WriteBlock(c);
  // Counted only after the block has gone out; a repeat through WriteBlock leaves the number
  // alone.
  ++v.BlockNumber;
}

void WriteBlock(Line& c) {
  // Emptied before the first byte, so an old request cannot pass for the answer to this block.
  c.v.RxText.clear();
  if (c.CaptureOn()) LogBlock(c);
  for (const std::uint8_t b : c.v.BlockBuffer) WriteByte(c, b);
}

void LogBlock(Line& c) {
  const auto& b = c.v.BlockBuffer;
  const std::string address(reinterpret_cast<const char*>(&b[kBlockAddressOffset]), kBlockAddressSize);
  // The data goes to the log in two halves of 64 bytes.
  constexpr std::size_t kHalf = kBlockDataSize / 2;
  c.CaptureWrite("  addr " + address + "  cksm " + HexBytesText(&b[kBlockChecksumOffset], 1), "[info  ]");
  c.CaptureWrite(HexBytesText(&b[kBlockDataOffset], kHalf), "[B0-128]");
  c.CaptureWrite(HexBytesText(&b[kBlockDataOffset + kHalf], kHalf), "[B128+ ]");
}

}  // namespace tvu
