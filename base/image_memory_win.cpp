// Image memory on Windows: the usual allocator (large pages there need a privilege an
// operator's account does not have).
#include <cstdlib>

#include "base/image_memory.h"

namespace tvu {

void* AllocateImageMemory(std::size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }

void FreeImageMemory(void* p, std::size_t) noexcept { std::free(p); }

void PreferSmallPages(void*, std::size_t) noexcept {}

}  // namespace tvu
