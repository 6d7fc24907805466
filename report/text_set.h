#pragma once
// Texts kept once each, for a report over a million records: the bytes of all texts lie packed in
// large blocks, and an open table of their numbers finds each. A text costs its bytes, two for its
// length and about eight for its place in the table; no allocation per text.
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace tvu::report {

class TextSet {
 public:
  // Texts are at most this long (a record line is at most 64 KiB).
  static constexpr std::size_t kLongestText = 0xFFFF;

  // The number of `text` (0, 1, 2, ... in the order they came); `added` tells whether it is new.
  // Throws std::length_error for a text longer than kLongestText.
  std::uint32_t Insert(std::string_view text, bool& added);
  std::string_view Text(std::uint32_t id) const;
  std::size_t size() const { return places_.size(); }

 private:
  static std::uint64_t Hash(std::string_view text);
  void Grow();
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;              // of the last block
  std::deque<std::uint32_t> places_;  // each text's block and place in it
  std::vector<std::uint32_t> table_;  // a text's number + 1; 0: free
};

}  // namespace tvu::report
