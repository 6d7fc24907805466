/*
 * With a latency set, holds the unit's bytes in order until a packet fills or the timer expires;
 * time advances only through Pass's now_ms.
 */
#include "sim/adapter_latency.h"

namespace tvu::sim {

std::vector<std::uint8_t> AdapterLatency::Pass(const std::vector<std::uint8_t>& from_unit, double now_ms) {
  if (latency_ms_ <= 0) {
    std::vector<std::uint8_t> out;
    out.swap(held_);
    out.insert(out.end(), from_unit.begin(), from_unit.end());
    return out;
  }
  std::vector<std::uint8_t> out;
  for (const std::uint8_t byte : from_unit) {
    // With 70 bytes in one call, 62 go out and the other 8 start a new hold at now_ms.
    if (held_.empty()) first_held_ms_ = now_ms;
    held_.push_back(byte);
    if (held_.size() == kPacketBytes) {  // a full packet goes at once; the timer starts again
      out.insert(out.end(), held_.begin(), held_.end());
      held_.clear();
    }
  }
  // With a 16 ms timer, bytes held since 100 leave in the first call at 116 or later.
  if (!held_.empty() && now_ms - first_held_ms_ >= latency_ms_) {
    out.insert(out.end(), held_.begin(), held_.end());
    held_.clear();
  }
  return out;
}

bool AdapterLatency::RequestLowLatency() {
  if (refuses_low_latency_) return false;
  low_latency_ = true;
  // Only shortens: 16 becomes 1, while 0 stays 0 and still passes straight through.
  if (latency_ms_ > kLowLatencyMs) latency_ms_ = kLowLatencyMs;
  return true;
}

double AdapterLatency::NextReleaseMs() const {
  if (held_.empty()) return std::numeric_limits<double>::infinity();
  return first_held_ms_ + latency_ms_;
}

}  // namespace tvu::sim
