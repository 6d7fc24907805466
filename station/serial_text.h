#pragma once
// A unit's serial number as an operator types it, a scanner sends it or a list holds it: text of
// at most kMaxSerialLength characters, never a path or a command, checked against the line's
// pattern before the unit is touched.
#include <cstddef>
#include <regex>
#include <string>
#include <string_view>

namespace tvu {

// Serial labels are a few dozen characters; 64 leaves room for any maker's scheme and keeps a
// scanner's runaway read out of the records.
inline constexpr std::size_t kMaxSerialLength = 64;

// The text with the spaces and tabs around it taken off, and a scanner's CR.
std::string TrimSerial(std::string_view text);

// Why `text` is no serial number: blank, longer than kMaxSerialLength, a control character, not
// UTF-8. Empty when it is one.
std::string SerialTextProblem(std::string_view text);

// The line's pattern for serials (ECMAScript, matched against the whole text).
class SerialPattern {
 public:
  // An empty pattern takes every serial. Throws std::regex_error for a pattern that is no regex.
  explicit SerialPattern(const std::string& pattern = {});
  // Why the text is refused as a serial (its own problem or the pattern's), empty when it is taken.
  std::string Refusal(const std::string& text) const;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::regex regex_;
};

// Why `pattern` cannot be used as --serial-pattern; empty when it can.
std::string SerialPatternProblem(const std::string& pattern);

}  // namespace tvu
