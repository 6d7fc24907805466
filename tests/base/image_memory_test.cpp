// Image memory: every byte of a request is the caller's, whatever its size against the large
// pages, and giving one image back leaves another untouched.
#include "base/image_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace tvu {
namespace {

TEST(ImageMemory, EveryByteOfEverySizeIsUsableAndKeptApart) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  for (std::size_t size : {std::size_t{1}, std::size_t{4096}, 2 * kMiB - 1, 2 * kMiB, 4 * kMiB, 4 * kMiB + 1,
                           5 * kMiB + 123}) {
    SCOPED_TRACE(size);
    ImageBytes a(size, 0xFF);
    ImageBytes b(size, 0x5A);
    {
      ImageBytes freed(size, 0x00);  // given back between the two
    }
    std::memset(a.data(), 0xA5, a.size());
    ImageBytes c(size, 0x11);
    EXPECT_EQ(a.front(), 0xA5);
    EXPECT_EQ(a.back(), 0xA5);
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin(), b.end()), std::vector<std::uint8_t>(size, 0x5A));
    EXPECT_EQ(c.back(), 0x11);
  }
}

}  // namespace
}  // namespace tvu
