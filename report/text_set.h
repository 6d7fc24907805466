#pragma once
// Texts kept once each, for a report over a million records: the bytes of all texts lie packed in
// large blocks, each with four bytes for its owner beside it, and an open table of their places
// finds each. A text costs its bytes, one for its length (up to 127), four for the owner and about six
// for its place in the table; no allocation per text.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tvu::report {

class TextSet {
 public:
  // Texts are at most this long (a record line is at most 64 KiB).
  static constexpr std::size_t kLongestText = (std::size_t{1} << 21) - 1;

  // The id of `text` (the same for as long as the set lives); `added` tells whether it is new.
  // Throws std::length_error for a text longer than kLongestText.
  std::uint32_t Insert(std::string_view text, bool& added);
  std::string_view Text(std::uint32_t id) const;
  // The four bytes kept with the text for its owner (0 when it was added).
  std::uint32_t Value(std::uint32_t id) const;
  void SetValue(std::uint32_t id, std::uint32_t value);
  std::size_t size() const { return count_; }

 private:
  static std::uint64_t Hash(std::string_view text);
  const char* At(std::uint32_t id) const;
  void Grow();
  std::size_t SlotOf(std::uint64_t hash) const;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;              // of the last block
  std::size_t count_ = 0;
  std::vector<std::uint32_t> table_;  // a text's place + 1; 0: free
};

}  // namespace tvu::report
