#pragma once
// Hexadecimal text: the program writes upper-case digits and reads either case.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvu {

// `value` as `digits` upper-case hexadecimal digits, with leading zeros.
std::string HexText(std::uint32_t value, int digits);
// Each byte as two upper-case hexadecimal digits.
std::string HexBytesText(const std::uint8_t* data, std::size_t n);
namespace hex_detail {
constexpr std::array<std::int8_t, 256> MakeTable() {
  std::array<std::int8_t, 256> t{};
  for (auto& x : t) x = -1;
  for (int i = 0; i < 10; ++i) t[static_cast<std::size_t>('0' + i)] = static_cast<std::int8_t>(i);
  for (int i = 0; i < 6; ++i) {
    t[static_cast<std::size_t>('A' + i)] = static_cast<std::int8_t>(10 + i);
    t[static_cast<std::size_t>('a' + i)] = static_cast<std::int8_t>(10 + i);
  }
  return t;
}
inline constexpr std::array<std::int8_t, 256> kTable = MakeTable();
}  // namespace hex_detail

// 0..15 for a hexadecimal digit of either case, -1 otherwise.
inline int HexDigitValue(char c) { return hex_detail::kTable[static_cast<unsigned char>(c)]; }
// The value of a text made only of hexadecimal digits (at most eight); nothing otherwise.
std::optional<std::uint32_t> ParseHex(std::string_view digits);

// The one integer parser: a whole decimal number, optionally signed, and nothing else
// (leading white space skipped; no trailing characters; in range of long); nothing otherwise.
std::optional<long> ParseDecimal(std::string_view text);

}  // namespace tvu
