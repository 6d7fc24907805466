#pragma once
// Which 4 KiB pages of an image held in memory hold their bytes. A conversion starts from an
// image whose memory is not written yet: the erased flash (0xFF) is put into memory only in the
// pages that data lands in, as it lands, so a small input touches a few pages, not the 4 MiB.
// A page not filled is erased; whoever reads the image asks here first (or fills it whole).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tvu {

class ImageFill {
 public:
  static constexpr std::size_t kPage = 4096;

  // Every byte of the image is in memory (read from a file, or filled whole).
  void SetWhole() {
    partial_ = false;
    pages_.clear();
  }
  // Nothing of an image of `bytes` bytes is in memory yet: it is all erased.
  void SetUnfilled(std::size_t bytes) {
    partial_ = true;
    pages_.assign((bytes + kPage - 1) / kPage, false);
  }
  bool whole() const { return !partial_; }
  bool Filled(std::size_t page) const { return !partial_ || pages_[page]; }

  // Makes the bytes [begin, end) of `image` hold the image: the pages among them not filled
  // yet get the erased value first.
  void Prepare(std::span<std::uint8_t> image, std::size_t begin, std::size_t end) {
    if (partial_ && begin < end) FillPages(image, begin, end);
  }
  // Fills every page not filled yet: the image is whole after.
  void Complete(std::span<std::uint8_t> image);

  // Calls fn(begin, end, filled) for each run of pages alike, in order, over [0, size).
  template <typename Fn>
  void ForEachRun(std::size_t size, Fn fn) const {
    if (!partial_) {
      if (size > 0) fn(std::size_t{0}, size, true);
      return;
    }
    std::size_t p = 0;
    const std::size_t pages = (size + kPage - 1) / kPage;
    while (p < pages) {
      const bool filled = pages_[p];
      std::size_t q = p + 1;
      while (q < pages && pages_[q] == filled) ++q;
      fn(p * kPage, q * kPage < size ? q * kPage : size, filled);
      p = q;
    }
  }

 private:
  void FillPages(std::span<std::uint8_t> image, std::size_t begin, std::size_t end);
  bool partial_ = false;
  std::vector<bool> pages_;
};

}  // namespace tvu
