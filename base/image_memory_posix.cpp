// Image memory on POSIX systems: a large image is mapped on its own, aligned to 2 MiB, and on
// Linux marked for transparent huge pages; the kernel falls back to small pages when it has no
// large one (or huge pages are switched off), so the result is the same memory either way.
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

#include "base/image_memory.h"

namespace tvu {
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Below this the usual allocator serves the request (the factory image, tests' small images).
bool Large(std::size_t bytes) { return bytes >= kLargePage; }

// The mapping is the request rounded up to whole large pages, plus one large page of slack to
// align the start; the slack before and after is given back at once.
std::size_t Mapped(std::size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }

}  // namespace

void* AllocateImageMemory(std::size_t bytes) {
  if (!Large(bytes)) return std::malloc(bytes == 0 ? 1 : bytes);
  const std::size_t size = Mapped(bytes);
  void* raw = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kLargePage - 1) & ~(std::uintptr_t{kLargePage} - 1);
  if (aligned > start) munmap(raw, aligned - start);
  if (const std::uintptr_t tail = start + kLargePage - aligned; tail > 0) {
    munmap(reinterpret_cast<void*>(aligned + size), tail);
  }
  void* p = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
  madvise(p, size, MADV_HUGEPAGE);  // a hint: without it the memory is the same, only slower
#endif
  return p;
}

void FreeImageMemory(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
  if (!Large(bytes)) {
    std::free(p);
    return;
  }
  munmap(p, Mapped(bytes));
}

void PreferSmallPages(void* p, std::size_t bytes) noexcept {
#if defined(MADV_NOHUGEPAGE)
  if (p != nullptr && Large(bytes)) madvise(p, Mapped(bytes), MADV_NOHUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

}  // namespace tvu
