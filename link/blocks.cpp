#include "link/blocks.h"

#include <string>

#include "base/block_layout.h"
#include "base/hex_text.h"
#include "link/commands.h"

namespace tvu {

void SendNextBlock(RunContext& c) {
  RunVars& v = c.v;
  v.BlockFile.Read(v.BlockBuffer.data(), v.BlockBuffer.size());
  WriteBlock(c);
  ++v.BlockNumber;
  c.ui.Gauge.progress = v.BlockNumber;
  const std::string text =
      "Sending block " + std::to_string(v.BlockNumber) + " of " + std::to_string(v.BlockTotal) + "...";
  c.ui.FUpHist.ReplaceLast(text);
  c.ui.Label2.caption = text;
}

void WriteBlock(RunContext& c) {
  c.v.RxText.clear();
  if (c.CaptureOn()) LogBlock(c);
  for (const std::uint8_t b : c.v.BlockBuffer) WriteByte(c, b);
}

void LogBlock(RunContext& c) {
  const auto& b = c.v.BlockBuffer;
  const std::string address(reinterpret_cast<const char*>(&b[kBlockAddressOffset]), kBlockAddressSize);
  // The data goes to the log in two halves of 64 bytes.
  constexpr std::size_t kHalf = kBlockDataSize / 2;
  c.CaptureWrite("  addr " + address + "  cksm " + HexBytesText(&b[kBlockChecksumOffset], 1), "[info  ]");
  c.CaptureWrite(HexBytesText(&b[kBlockDataOffset], kHalf), "[B0-128]");
  c.CaptureWrite(HexBytesText(&b[kBlockDataOffset + kHalf], kHalf), "[B128+ ]");
}

}  // namespace tvu
