#pragma once
// Unpredictable bytes from the system's random source, for ids that must not repeat between
// processes or machines. A system call, no file: it works when the process has no descriptor
// left to open one.
#include <cstddef>

namespace tvu {

// Throws std::runtime_error when the system gives none.
void RandomBytes(void* out, std::size_t size);

}  // namespace tvu
