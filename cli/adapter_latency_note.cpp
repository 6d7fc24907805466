#include "cli/adapter_latency_note.h"

#include <cmath>
#include <cstdio>

namespace tvu {
namespace {

constexpr double kTickMs = 50;
constexpr double kLineBytesPerBlock = 135 + 11;  // the block and the unit's "SEND BLOCK" CR
constexpr double kFullImageBlocks = 32768;       // a 4 MiB image

double LineMs(std::uint32_t baud) { return kLineBytesPerBlock * 10 * 1000 / static_cast<double>(baud); }

std::string Minutes(double block_ms) {
  return std::to_string(static_cast<long>(std::lround(block_ms * kFullImageBlocks / 60000)));
}

std::string Ms(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", ms);
  return text;
}

}  // namespace

double BlockMsBehindAdapter(int latency_ms, std::uint32_t baud, bool fast) {
  const double asked = LineMs(baud) + latency_ms;
  if (fast) return asked;
  return std::max(1.0, std::ceil(asked / kTickMs)) * kTickMs;
}

std::string SlowAdapterNote(int latency_ms, std::uint32_t baud, bool fast, const std::string& setting) {
  if (latency_ms <= 1 || baud == 0) return {};
  const double now = BlockMsBehindAdapter(latency_ms, baud, fast);
  const double low = BlockMsBehindAdapter(1, baud, fast);
  if (now - low < 1) return {};  // the hold hides inside the tick
  std::string note = "note: the adapter's latency timer stays at " + std::to_string(latency_ms) +
                     " ms (its driver refused the low-latency request): each block takes about " + Ms(now) +
                     " ms instead of " + Ms(low) + " at " + std::to_string(baud) + " baud (a 4 MiB image " +
                     Minutes(now) + " min instead of " + Minutes(low) + "); set the timer to 1 ms";
  if (!setting.empty()) note += " (" + setting + ")";
  if (!fast) note += " or use --fast";
  return note;
}

}  // namespace tvu
