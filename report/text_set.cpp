#include "report/text_set.h"

#include <cstring>
#include <stdexcept>

namespace tvu::report {
namespace {

constexpr int kBlockBits = 20;  // 1 MiB blocks: 4,096 of them are the 4 GiB a place can name
constexpr std::size_t kBlockBytes = std::size_t{1} << kBlockBits;

// At a text's place: its owner's four bytes, then its length seven bits a byte, low bits first,
// the top bit set in every byte but the last (one byte up to 127), then its bytes.
std::size_t LengthBytes(std::size_t length) { return length < 0x80 ? 1 : length < 0x4000 ? 2 : 3; }

}  // namespace

std::uint64_t TextSet::Hash(std::string_view text) {
  std::uint64_t h = 14695981039346656037ULL;  // FNV-1a
  for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return h ^ (h >> 29);
}

// The table's size need not be a power of two: the hash's top half scaled to it.
std::size_t TextSet::SlotOf(std::uint64_t hash) const {
  return static_cast<std::size_t>(((hash >> 32) * table_.size()) >> 32);
}

const char* TextSet::At(std::uint32_t id) const {
  return blocks_[id >> kBlockBits].get() + (id & (kBlockBytes - 1));
}

std::string_view TextSet::Text(std::uint32_t id) const {
  const auto* at = reinterpret_cast<const unsigned char*>(At(id)) + 4;
  std::size_t length = 0;
  int shift = 0;
  do {
    length |= static_cast<std::size_t>(*at & 0x7F) << shift;
    shift += 7;
  } while ((*at++ & 0x80) != 0);
  return {reinterpret_cast<const char*>(at), length};
}

std::uint32_t TextSet::Value(std::uint32_t id) const {
  std::uint32_t value = 0;
  std::memcpy(&value, At(id), 4);
  return value;
}

void TextSet::SetValue(std::uint32_t id, std::uint32_t value) {
  std::memcpy(blocks_[id >> kBlockBits].get() + (id & (kBlockBytes - 1)), &value, 4);
}

void TextSet::Grow() {
  std::vector<std::uint32_t> old(table_.empty() ? 0 : table_.size() / 2 * 3, 0);
  if (old.empty()) old.resize(1024, 0);
  old.swap(table_);
  for (const std::uint32_t entry : old) {
    if (entry == 0) continue;
    std::size_t slot = SlotOf(Hash(Text(entry - 1)));
    while (table_[slot] != 0) slot = slot + 1 == table_.size() ? 0 : slot + 1;
    table_[slot] = entry;
  }
}

std::uint32_t TextSet::Insert(std::string_view text, bool& added) {
  if (text.size() > kLongestText) throw std::length_error("a text of more than 2 MiB");
  if ((count_ + 1) * 5 > table_.size() * 4) Grow();  // at most four slots in five used
  std::size_t slot = SlotOf(Hash(text));
  for (; table_[slot] != 0; slot = slot + 1 == table_.size() ? 0 : slot + 1) {
    if (Text(table_[slot] - 1) == text) {
      added = false;
      return table_[slot] - 1;
    }
  }
  const std::size_t need = 4 + LengthBytes(text.size()) + text.size();
  if (blocks_.empty() || used_ + need > kBlockBytes) {
    if (blocks_.size() >= (std::size_t{1} << (32 - kBlockBits))) throw std::length_error("more than 4 GiB of texts");
    blocks_.push_back(std::unique_ptr<char[]>(new char[kBlockBytes]));  // pages untouched until written
    used_ = 0;
  }
  char* at = blocks_.back().get() + used_;
  std::memset(at, 0, 4);
  char* length = at + 4;
  std::size_t n = text.size();
  for (; n >= 0x80; n >>= 7) *length++ = static_cast<char>(0x80 | (n & 0x7F));
  *length++ = static_cast<char>(n);
  if (!text.empty()) std::memcpy(length, text.data(), text.size());
  const auto id = static_cast<std::uint32_t>((blocks_.size() - 1) << kBlockBits | used_);
  used_ += need;
  ++count_;
  table_[slot] = id + 1;
  added = true;
  return id;
}

}  // namespace tvu::report
