#pragma once
// Memory for a whole flash image (4 MiB): taken from the system in one piece and, where the
// system offers it, in large pages, so that filling and freeing it costs two page faults and
// not a thousand. Small requests are served as usual.
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace tvu {

// Platform part (image_memory_posix.cpp / image_memory_win.cpp). Null when there is no memory.
void* AllocateImageMemory(std::size_t bytes);
void FreeImageMemory(void* p, std::size_t bytes) noexcept;
// Before the first touch: the image at p will have few pages written, so small pages serve it
// better (a large page is zeroed whole on its first touch). A hint; the memory is the same.
void PreferSmallPages(void* p, std::size_t bytes) noexcept;

template <typename T>
struct ImageAllocator {
  using value_type = T;
  ImageAllocator() = default;
  template <typename U>
  ImageAllocator(const ImageAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    void* p = AllocateImageMemory(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept { FreeImageMemory(p, n * sizeof(T)); }
  // An element made without a value is left as the memory holds it: an image is touched (and
  // its pages faulted in) only where it is written (base/image_fill.h).
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <typename U>
  bool operator==(const ImageAllocator<U>&) const noexcept {
    return true;
  }
};

// The bytes of a binary image held in memory.
using ImageBytes = std::vector<std::uint8_t, ImageAllocator<std::uint8_t>>;

}  // namespace tvu
