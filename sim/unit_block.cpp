/*
 * Stateless helpers for the simulated unit: they check an upload block's address and sum, and form
 * and print 16-bit checksums.
 */
#include "sim/unit_block.h"

namespace tvu::sim {

bool IsBlockHexDigit(std::uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

std::uint8_t BlockSum(const std::uint8_t* block) {
  unsigned sum = 0;
  // The last byte is left out: it is the checksum this sum is compared with.
  for (std::size_t i = 0; i < kBlockSize - 1; ++i) sum += block[i];
  return static_cast<std::uint8_t>(sum & 0xFFu);
}

std::optional<std::uint32_t> BlockAddress(const std::uint8_t* block) {
  std::uint32_t address = 0;
  for (std::size_t i = 0; i < kBlockAddressChars; ++i) {
    const std::uint8_t c = block[i];
    if (!IsBlockHexDigit(c)) return std::nullopt;
    address = address * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
  }
  // "000180" is 384, three records, and passes; "0001A0" is 416 and does not. The highest address
  // accepted is 3FFF80.
  if (address % kBlockDataSize != 0 || address > kFlashSize - kBlockDataSize) return std::nullopt;
  return address;
}

std::uint16_t Sum16(const std::vector<std::uint8_t>& bytes) {
  std::uint32_t sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  return static_cast<std::uint16_t>(sum & 0xFFFFu);
}

std::string Hex4(std::uint16_t value) {
  static const char* digits = "0123456789ABCDEF";
  std::string text(4, '0');
  // Fills from the right: 0x1A2 gives "01A2".
  for (int i = 3; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = digits[value & 0xF];
    value = static_cast<std::uint16_t>(value >> 4);
  }
  return text;
}

}  // namespace tvu::sim
