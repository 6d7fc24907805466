#include "base/image_fill.h"

#include <algorithm>
#include <cstring>

#include "base/block_layout.h"

namespace tvu {

void ImageFill::FillPages(std::span<std::uint8_t> image, std::size_t begin, std::size_t end) {
  for (std::size_t page = begin / kPage; page <= (end - 1) / kPage; ++page) {
    if (pages_[page]) continue;
    const std::size_t at = page * kPage;
    std::memset(image.data() + at, kErased, std::min(kPage, image.size() - at));
    pages_[page] = true;
  }
}

void ImageFill::Complete(std::span<std::uint8_t> image) {
  Prepare(image, 0, image.size());
  SetWhole();
}

}  // namespace tvu
