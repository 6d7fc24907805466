#pragma once
// The boot block's own view of an upload block: 6 upper-case hex address characters, 128 data
// bytes and a checksum byte (the sum of the 134 bytes before it, modulo 256). Written apart from
// the program's block code so that a mistake there is not repeated here.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvu::sim {

inline constexpr std::size_t kBlockSize = 135;
inline constexpr std::size_t kBlockDataSize = 128;
inline constexpr std::size_t kBlockAddressChars = 6;
inline constexpr std::uint32_t kFlashSize = 4u * 1024u * 1024u;

// '0'-'9' and 'A'-'F' only: the boot block's parser knows no lower-case digits.
bool IsBlockHexDigit(std::uint8_t c);

// Sum of the first 134 bytes of a block, modulo 256.
std::uint8_t BlockSum(const std::uint8_t* block);

// The flash address a block names, when it is six upper-case hex digits, a multiple of 128 and
// leaves room for the whole record inside the flash.
std::optional<std::uint32_t> BlockAddress(const std::uint8_t* block);

// Sum of all bytes modulo 65536, as the application reports it.
std::uint16_t Sum16(const std::vector<std::uint8_t>& bytes);

// Four upper-case hex digits with leading zeros.
std::string Hex4(std::uint16_t value);

}  // namespace tvu::sim
