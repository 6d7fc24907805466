#include "report/text_set.h"

#include <cstring>
#include <stdexcept>

namespace tvu::report {
namespace {

constexpr int kBlockBits = 20;  // 1 MiB blocks: 4,096 of them are the 4 GiB a place can name
constexpr std::size_t kBlockBytes = std::size_t{1} << kBlockBits;

}  // namespace

std::uint64_t TextSet::Hash(std::string_view text) {
  std::uint64_t h = 14695981039346656037ULL;  // FNV-1a
  for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return h ^ (h >> 29);
}

std::string_view TextSet::Text(std::uint32_t id) const {
  const std::uint32_t place = places_[id];
  const char* at = blocks_[place >> kBlockBits].get() + (place & (kBlockBytes - 1));
  const std::size_t length = static_cast<unsigned char>(at[0]) | static_cast<std::size_t>(static_cast<unsigned char>(at[1])) << 8;
  return {at + 2, length};
}

void TextSet::Grow() {
  std::vector<std::uint32_t> table(table_.empty() ? 1024 : table_.size() * 2, 0);
  const std::size_t mask = table.size() - 1;
  for (std::uint32_t id = 0; id < places_.size(); ++id) {
    std::size_t slot = Hash(Text(id)) & mask;
    while (table[slot] != 0) slot = (slot + 1) & mask;
    table[slot] = id + 1;
  }
  table_.swap(table);
}

std::uint32_t TextSet::Insert(std::string_view text, bool& added) {
  if (text.size() > kLongestText) throw std::length_error("a text of more than 64 KiB");
  if ((places_.size() + 1) * 5 > table_.size() * 4) Grow();  // at most four slots in five used
  const std::size_t mask = table_.size() - 1;
  std::size_t slot = Hash(text) & mask;
  for (; table_[slot] != 0; slot = (slot + 1) & mask) {
    if (Text(table_[slot] - 1) == text) {
      added = false;
      return table_[slot] - 1;
    }
  }
  const std::size_t need = text.size() + 2;
  if (blocks_.empty() || used_ + need > kBlockBytes) {
    if (blocks_.size() >= (std::size_t{1} << (32 - kBlockBits))) throw std::length_error("more than 4 GiB of texts");
    blocks_.push_back(std::unique_ptr<char[]>(new char[kBlockBytes]));  // pages untouched until written
    used_ = 0;
  }
  char* at = blocks_.back().get() + used_;
  at[0] = static_cast<char>(text.size() & 0xFF);
  at[1] = static_cast<char>(text.size() >> 8);
  if (!text.empty()) std::memcpy(at + 2, text.data(), text.size());
  const auto id = static_cast<std::uint32_t>(places_.size());
  places_.push_back(static_cast<std::uint32_t>((blocks_.size() - 1) << kBlockBits | used_));
  used_ += need;
  table_[slot] = id + 1;
  added = true;
  return id;
}

}  // namespace tvu::report
