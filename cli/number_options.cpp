/*
 * Builds the CLI11 validators that check an option's text before it is converted. Each returns an
 * empty string to accept and a message to refuse. The two number checks first test the characters,
 * then parse the whole text and compare it with the range.
 */
#include "cli/number_options.h"

#include <charconv>
#include <string>

namespace tvu {
namespace {

// Used in refusals, as in "a whole number from 0 to 1000".
std::string Range(const std::string& kind, const std::string& min, const std::string& max) {
  return kind + " from " + min + " to " + max;
}

// A number as people write it, printed without trailing zeros: 60000, 0.5.
std::string Plain(double value) {
  // to_string writes six decimals: 0.5 comes as 0.500000 and is cut to 0.5, 60000.000000 loses its
  // zeros and then the point. The zeros of 60000 itself stay, because the point stops the loop.
  std::string text = std::to_string(value);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

// Refuses an empty text, a lone minus or point, a plus sign, spaces and exponents such as 1e3.
bool AllOf(const std::string& text, bool point_allowed) {
  if (text.empty()) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  bool point = false, digit = false;
  for (; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch >= '0' && ch <= '9') {
      digit = true;
    } else if (ch == '.' && point_allowed && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

}  // namespace

CLI::Validator WholeNumber(long long min, long long max) {
  const std::string range = Range("a whole number", std::to_string(min), std::to_string(max));
  return CLI::Validator(
      [min, max, range](std::string& text) -> std::string {
        long long value = 0;
        // With min 0 even "-0" is refused, though its value is in range.
        const bool digits = AllOf(text, false) && (min < 0 || text[0] != '-');
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Digits too long for the type are caught by ec.
        if (!digits || ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
          return text + " is not " + range;
        }
        return {};
      },
      "in [" + std::to_string(min) + " - " + std::to_string(max) + "]", "WHOLE");
}

CLI::Validator DecimalNumber(double min, double max) {
  const std::string range = Range("a number", Plain(min), Plain(max));
  return CLI::Validator(
      [min, max, range](std::string& text) -> std::string {
        double value = 0;
        // The character test also keeps out inf and nan, which from_chars would accept.
        const bool digits = AllOf(text, true) && (min < 0 || text[0] != '-');
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (!digits || ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
          return text + " is not " + range;
        }
        return {};
      },
      "in [" + Plain(min) + " - " + Plain(max) + "]", "DECIMAL");
}

CLI::Validator LineSpeed() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // Compared as text, so "038400" is refused.
        if (text == "38400" || text == "57600") return {};
        return text + " is not a line speed of the unit: 38400 or 57600";
      },
      "38400 or 57600", "BAUD");
}

}  // namespace tvu
