/*
 * Trims serial text and says why it is refused. The text's own problems are looked for before the
 * pattern is tried, so a malformed serial is refused even when the pattern is empty. An empty
 * string means accepted throughout.
 */
#include "station/serial_text.h"

namespace tvu {
namespace {

// The length of the UTF-8 sequence starting at `s[i]`, or 0 when none starts there.
std::size_t Utf8Sequence(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n = 0;
  unsigned min = 0;
  unsigned value = 0;
  if (b < 0x80) return 1;
  // The lead byte gives the length, the smallest value allowed and the first bits. For C3 A9, n is
  // 2 and value 3; the loop makes it 3 << 6 | 0x29 = 0xE9.
  if (b >= 0xC2 && b <= 0xDF) n = 2, min = 0x80, value = b & 0x1F;
  else if (b >= 0xE0 && b <= 0xEF) n = 3, min = 0x800, value = b & 0x0F;
  else if (b >= 0xF0 && b <= 0xF4) n = 4, min = 0x10000, value = b & 0x07;
  else return 0;
  // A sequence cut off by the end of the text is refused before the loop could read past it.
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    value = value << 6 | (c & 0x3F);
  }
  // The minimum refuses overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates are refused
  // too.
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  // C1 control characters (U+0080..U+009F) are no serial's either.
  if (value < 0xA0) return 0;
  return n;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::string TrimSerial(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string SerialTextProblem(std::string_view text) {
  if (text.empty()) return "the serial number is empty";
  std::size_t characters = 0;
  // The index moves by bytes, the count by characters: C3 A9 adds 2 to one and 1 to the other. The
  // limit is thus in characters.
  for (std::size_t i = 0; i < text.size(); ++characters) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b == 0x7F) return "the serial number holds a control character";
    const std::size_t n = Utf8Sequence(text, i);
    if (n == 0) return "the serial number is not UTF-8 text of printable characters";
    i += n;
  }
  if (characters > kMaxSerialLength) {
    return "the serial number is " + std::to_string(characters) + " characters long; at most " +
           std::to_string(kMaxSerialLength) + " are taken";
  }
  return {};
}

SerialPattern::SerialPattern(const std::string& pattern) : text_(pattern) {
  // With an empty pattern regex_ stays unset; Refusal tests text_ first and does not match against
  // it.
  if (!pattern.empty()) regex_ = std::regex(pattern, std::regex::ECMAScript);
}

std::string SerialPattern::Refusal(const std::string& text) const {
  if (std::string problem = SerialTextProblem(text); !problem.empty()) return problem;
  if (text_.empty() || std::regex_match(text, regex_)) return {};
  return "serial number " + Quoted(text) + " does not match the pattern " + Quoted(text_);
}

std::string SerialPatternProblem(const std::string& pattern) {
  try {
    // Built only to see whether the constructor throws.
    SerialPattern check(pattern);
    return {};
  } catch (const std::regex_error& e) {
    return "--serial-pattern " + Quoted(pattern) + " is no regular expression: " + e.what();
  }
}

}  // namespace tvu
