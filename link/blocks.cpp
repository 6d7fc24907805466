#include "link/blocks.h"

#include <string>

#include "link/commands.h"

namespace tvu {
namespace {

std::string HexDigits(const std::uint8_t* data, std::size_t n) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    s.push_back(kDigits[data[i] >> 4]);
    s.push_back(kDigits[data[i] & 0x0F]);
  }
  return s;
}

}  // namespace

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
  const std::string address(reinterpret_cast<const char*>(b.data()), 6);
  c.CaptureWrite("  addr " + address + "  cksm " + HexDigits(&b[134], 1), "[info  ]");
  c.CaptureWrite(HexDigits(&b[6], 64), "[B0-128]");
  c.CaptureWrite(HexDigits(&b[70], 64), "[B128+ ]");
}

}  // namespace tvu
