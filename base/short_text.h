#pragma once
// Every text the program keeps is a counted string of at most 255 one-byte characters;
// storing a longer text keeps its first 255. This is the one place that does the cutting.
#include <cstddef>
#include <string>
#include <string_view>

namespace tvu {

inline constexpr std::size_t kShortTextMax = 255;

// The first `max` characters of s.
inline std::string Cut(std::string_view s, std::size_t max = kShortTextMax) {
  return std::string(s.substr(0, max));
}

// A text variable that never holds more than Max characters: storing a longer text keeps its
// first Max.
template <std::size_t Max>
class LimitedText {
 public:
  LimitedText() = default;
  LimitedText(std::string_view s) : s_(Cut(s, Max)) {}          // NOLINT: implicit on purpose
  LimitedText(const char* s) : s_(Cut(s, Max)) {}               // NOLINT
  LimitedText(const std::string& s) : s_(Cut(s, Max)) {}        // NOLINT
  LimitedText& operator=(std::string_view s) { s_ = Cut(s, Max); return *this; }
  LimitedText& operator=(const std::string& s) { s_ = Cut(s, Max); return *this; }
  LimitedText& operator=(const char* s) { s_ = Cut(s, Max); return *this; }
  LimitedText& operator+=(std::string_view s) {
    s_.append(s.substr(0, Max - s_.size()));
    return *this;
  }
  const std::string& str() const { return s_; }
  operator const std::string&() const { return s_; }    // NOLINT
  operator std::string_view() const { return s_; }      // NOLINT
  std::size_t size() const { return s_.size(); }
  bool empty() const { return s_.empty(); }
  void clear() { s_.clear(); }
  bool contains(std::string_view w) const { return s_.find(w) != std::string::npos; }
  bool contains(char c) const { return s_.find(c) != std::string::npos; }
  friend bool operator==(const LimitedText& a, const LimitedText& b) = default;
  friend bool operator==(const LimitedText& a, std::string_view b) { return a.s_ == b; }
  friend bool operator==(const LimitedText& a, const std::string& b) { return a.s_ == b; }
  friend bool operator==(const LimitedText& a, const char* b) { return a.s_ == b; }

 private:
  std::string s_;
};

// The program's text variables.
using ShortText = LimitedText<kShortTextMax>;

}  // namespace tvu
