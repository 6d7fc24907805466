#pragma once
// The far end of the line as the pseudo-terminal host drives it: bytes the program wrote go in,
// time moves on, and what the far end sent in that time comes out. The virtual unit is one; a
// captured session replayed is another.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace tvu::sim {

class LineEnd {
 public:
  virtual ~LineEnd() = default;
  // Bytes the program wrote, sent at the speed its port is set to now.
  virtual void Receive(const std::uint8_t* data, std::size_t n, std::uint32_t program_baud) = 0;
  // Moves time on by `ms`; the bytes that reached the program meanwhile.
  virtual std::vector<std::uint8_t> Advance(double ms, std::uint32_t program_baud) = 0;
  // How long from the far end's now until its next byte can reach the program or it next acts on
  // its own; infinity where it cannot tell (the host's grid of ticks then paces it).
  virtual double NextDueInMs() const { return std::numeric_limits<double>::infinity(); }
  // The operator switches the far end off and on.
  virtual void PowerCycle() = 0;
  // A drop of the line the far end asks for (a captured session whose line was lost), once its
  // time has come: how long the line stays down, in ms (infinity: for good). The host asks after
  // every Advance, sends what Advance gave first, and then takes the line down.
  virtual std::optional<double> TakeLineDrop() { return std::nullopt; }
  // After a drop, the program has its port open again: what the far end says now reaches it.
  virtual void LineReopened() {}
};

}  // namespace tvu::sim
