#pragma once
// Unpredictable bytes from the system's random source (through libgcrypt), for ids that must
// not repeat between processes or machines.
#include <cstddef>

namespace tvu {

void RandomBytes(void* out, std::size_t size);

}  // namespace tvu
