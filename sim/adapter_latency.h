#pragma once
// A USB-serial adapter between the unit and the program: it collects what the unit sends and
// hands it on when its latency timer runs out (counted from the first byte it holds) or its
// packet is full (62 bytes, the 64-byte USB packet less the chip's two status bytes), as FTDI
// chips do. With no latency it passes everything at once.
//
// Its driver takes the program's low-latency request as Linux's FTDI driver does: the timer is
// set to 1 ms. A driver that refuses it (other chips, older drivers) leaves the timer as it was.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace tvu::sim {

class AdapterLatency {
 public:
  static constexpr std::size_t kPacketBytes = 62;

  static constexpr double kLowLatencyMs = 1;

  explicit AdapterLatency(double latency_ms = 0, bool refuses_low_latency = false)
      : latency_ms_(latency_ms), refuses_low_latency_(refuses_low_latency) {}

  // The program asks for low latency; false when the driver refuses.
  bool RequestLowLatency();
  // The timer now, as the driver shows it (0: no adapter).
  double latency_ms() const { return latency_ms_; }
  bool low_latency() const { return low_latency_; }

  // The unit's bytes at `now_ms` go in; what the adapter hands on by then comes out.
  std::vector<std::uint8_t> Pass(const std::vector<std::uint8_t>& from_unit, double now_ms);

  std::size_t held() const { return held_.size(); }
  // When what it holds goes on by its timer (the clock of Pass); infinity when it holds nothing.
  double NextReleaseMs() const;

 private:
  double latency_ms_;
  bool refuses_low_latency_;
  bool low_latency_ = false;
  std::vector<std::uint8_t> held_;
  double first_held_ms_ = 0;
};

}  // namespace tvu::sim
