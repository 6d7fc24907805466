#pragma once
// A file name kept whole. The 255-character rule is for the system's texts; a path is never
// cut, so that a long path names the file the operator chose and no other.
#include <string>
#include <string_view>

namespace tvu {

class PathText {
 public:
  PathText() = default;
  PathText(std::string_view s) : s_(s) {}          // NOLINT: implicit on purpose
  PathText(const char* s) : s_(s) {}               // NOLINT
  PathText(const std::string& s) : s_(s) {}        // NOLINT
  PathText(std::string&& s) : s_(std::move(s)) {}  // NOLINT
  PathText& operator=(std::string_view s) { s_ = s; return *this; }
  PathText& operator=(const std::string& s) { s_ = s; return *this; }
  PathText& operator=(const char* s) { s_ = s; return *this; }
  const std::string& str() const { return s_; }
  operator const std::string&() const { return s_; }    // NOLINT
  operator std::string_view() const { return s_; }      // NOLINT
  std::size_t size() const { return s_.size(); }
  bool empty() const { return s_.empty(); }
  void clear() { s_.clear(); }
  bool contains(std::string_view w) const { return s_.find(w) != std::string::npos; }
  bool contains(char c) const { return s_.find(c) != std::string::npos; }
  friend bool operator==(const PathText& a, const PathText& b) = default;
  friend bool operator==(const PathText& a, std::string_view b) { return a.s_ == b; }
  friend bool operator==(const PathText& a, const std::string& b) { return a.s_ == b; }
  friend bool operator==(const PathText& a, const char* b) { return a.s_ == b; }

 private:
  std::string s_;
};

}  // namespace tvu
