#pragma once
// Talks to a virtual unit the way the program does, byte by byte, in virtual time. The blocks are
// made here by the test's own encoder, not by the unit's code.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "sim/virtual_unit.h"
#include "tests/support/upload_block.h"

namespace tvu::sim::testing {

using Bytes = std::vector<std::uint8_t>;

// A 135-byte upload block: "%06X" address, the data, the sum of the 134 bytes before it.
inline Bytes MakeBlock(std::uint32_t address, const Bytes& data) {
  const std::string block = tvu::testing::UploadBlock(address, data);
  return Bytes(block.begin(), block.end());
}

inline Bytes Filled(std::uint8_t value, std::size_t n = 128) { return Bytes(n, value); }

inline Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

inline std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

class UnitHarness {
 public:
  explicit UnitHarness(UnitOptions options = {}) : unit(std::move(options)) {}

  void Send(const Bytes& bytes) { unit.Receive(bytes.data(), bytes.size(), baud); }
  void Send(std::string_view text) { unit.Receive(text, baud); }

  // What reaches the program in the next `ms` milliseconds, read at `baud`.
  std::string Wait(double ms) {
    const Bytes out = unit.Advance(ms, baud);
    return AsText(out);
  }

  std::string Exchange(const Bytes& bytes, double ms = 200) {
    Send(bytes);
    return Wait(ms);
  }
  std::string Exchange(std::string_view text, double ms = 200) {
    Send(text);
    return Wait(ms);
  }

  // Handshake and erase, up to the boot block's first "SEND BLOCK".
  void ReachBlocks() {
    ASSERT_EQ(Exchange("U"), "READY\r");
    ASSERT_EQ(Exchange("GO\r", unit.options().erase_ms + 200),
              "ERASING...\rERASE COMPLETE\rSEND BLOCK\r");
  }

  // After "UPLOAD DONE": the application at 9600 baud.
  void ReachApplication() {
    ASSERT_EQ(Exchange("UPLOAD DONE\r"), "THANK YOU\r");
    Wait(unit.options().restart_ms + 100);
    baud = 9600;
    ASSERT_EQ(unit.phase(), Phase::Application);
  }

  VirtualUnit unit;
  std::uint32_t baud = 38400;
};

// The flash sum the unit should report, computed from the test's own image.
inline std::uint16_t ImageSum(const Bytes& image) {
  std::uint32_t sum = 0;
  for (std::uint8_t b : image) sum += b;
  return static_cast<std::uint16_t>(sum);
}

inline std::string HexText4(std::uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
  return text;
}

}  // namespace tvu::sim::testing
