/*
 * Converts numbers and bytes to text and back. Both writers share one digit table; both parsers
 * demand that the whole text fit and return nothing otherwise, so a result is a complete number.
 */
#include "base/hex_text.h"

#include <charconv>

namespace tvu {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

}  // namespace

std::string HexText(std::uint32_t value, int digits) {
  std::string s(static_cast<std::size_t>(digits > 0 ? digits : 0), '0');
  // Filled from the right, so a value too wide loses its high digits: 0x1A2 in two digits is A2.
  for (int i = digits - 1; i >= 0; --i) {
    s[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    value >>= 4;
  }
  return s;
}

std::string HexBytesText(const std::uint8_t* data, std::size_t n) {
  std::string s;
  s.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    s.push_back(kDigits[data[i] >> 4]);
    s.push_back(kDigits[data[i] & 0x0F]);
  }
  return s;
}

std::optional<std::uint32_t> ParseHex(std::string_view digits) {
  // Eight digits fill the 32 bits, so the shifts below lose nothing.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    const int d = HexDigitValue(c);
    if (d < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(d);
  }
  return value;
}

std::optional<long> ParseDecimal(std::string_view text) {
  // Leading white space is skipped, as the C library's conversion does; anything after the
  // digits is refused.
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  // from_chars takes no plus sign, so one is stepped over here, but not before a minus: +-5 stays
  // whole and is refused.
  if (i < text.size() && text[i] == '+' && i + 1 < text.size() && text[i + 1] != '-') ++i;
  const char* begin = text.data() + i;
  const char* end = text.data() + text.size();
  if (begin == end) return std::nullopt;
  long n = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, n);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return n;
}

}  // namespace tvu
