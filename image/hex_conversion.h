#pragma once
// The heart of the Intel HEX conversion: takes record lines one by one and writes their data
// into an image held in memory. Pure (no files, no window), so the fuzzer can drive it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/image_fill.h"
#include "image/hex_record.h"

namespace tvu {

class HexConversion {
 public:
  // `image` is the whole binary image, erased beforehand, or with `fill` only where fill says
  // (the pages data lands in are filled as it lands); `source` names the input in messages.
  HexConversion(std::span<std::uint8_t> image, std::string source, ImageFill* fill = nullptr)
      : image_(image), source_(std::move(source)), fill_(fill), pages_((image.size() + kPage - 1) / kPage) {}

  // Acts on one record line: data is written, an end record is noted, the address bases are
  // updated, other types are ignored. A line that is not a sound record, or data that would
  // land beyond the image, throws InputError naming the source, the line and what is wrong;
  // nothing of that line is written. A line number of 0 or less is left out of messages.
  void TakeLine(std::string_view line, long line_number);

  bool end_seen() const { return end_seen_; }
  std::uint16_t segment_base() const { return segment_base_; }
  std::uint16_t linear_base() const { return linear_base_; }
  void set_bases(std::uint16_t segment, std::uint16_t linear) {
    segment_base_ = segment;
    linear_base_ = linear;
  }

  // The part of the image that data records have written: [dirty_begin, dirty_end).
  std::size_t dirty_begin() const { return dirty_begin_; }
  std::size_t dirty_end() const { return dirty_end_; }
  bool dirty() const { return dirty_begin_ < dirty_end_; }
  // Calls fn(begin, end) for each run of written 4 KiB pages, in ascending order, so that a
  // sparse image is written back in a few small pieces.
  template <typename Fn>
  void ForEachDirtyRun(Fn fn) const {
    std::size_t p = 0;
    while (p < pages_.size()) {
      if (!pages_[p]) {
        ++p;
        continue;
      }
      std::size_t q = p;
      while (q < pages_.size() && pages_[q]) ++q;
      fn(p * kPage, std::min(q * kPage, image_.size()));
      p = q;
    }
  }
  static constexpr std::size_t kPage = 4096;

  // Where a data record at `offset` lands with the current bases (wider than 32 bits, so
  // nothing wraps round).
  std::uint64_t AddressOf(std::uint16_t offset) const {
    return std::uint64_t{segment_base_} * 16 + offset + std::uint64_t{linear_base_} * 65536;
  }

 private:
  [[noreturn]] void Fail(long line_number, const std::string& what) const;

  std::span<std::uint8_t> image_;
  std::string source_;
  ImageFill* fill_;
  HexRecord rec_;
  bool end_seen_ = false;
  std::uint16_t segment_base_ = 0;
  std::uint16_t linear_base_ = 0;
  std::size_t dirty_begin_ = SIZE_MAX;
  std::size_t dirty_end_ = 0;
  std::vector<bool> pages_;
};

// "4 MiB", "64 KiB" or a byte count: how the image size is named in messages.
std::string ImageSizeText(std::size_t bytes);
// "0x400000": an image address in messages, at least six digits.
std::string AddressText(std::uint64_t address);

}  // namespace tvu
