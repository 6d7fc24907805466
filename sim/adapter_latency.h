#pragma once
// A USB-serial adapter between the unit and the program: it collects what the unit sends and
// hands it on when its latency timer runs out (counted from the first byte it holds) or its
// packet is full (62 bytes, the 64-byte USB packet less the chip's two status bytes), as FTDI
// chips do. With no latency it passes everything at once.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace tvu::sim {

class AdapterLatency {
 public:
  static constexpr std::size_t kPacketBytes = 62;

  explicit AdapterLatency(double latency_ms = 0) : latency_ms_(latency_ms) {}

  // The unit's bytes at `now_ms` go in; what the adapter hands on by then comes out.
  std::vector<std::uint8_t> Pass(const std::vector<std::uint8_t>& from_unit, double now_ms);

  std::size_t held() const { return held_.size(); }
  // When what it holds goes on by its timer (the clock of Pass); infinity when it holds nothing.
  double NextReleaseMs() const;

 private:
  double latency_ms_;
  std::vector<std::uint8_t> held_;
  double first_held_ms_ = 0;
};

}  // namespace tvu::sim
