// rand_s: the system's own random source (RtlGenRandom), declared only with _CRT_RAND_S.
#define _CRT_RAND_S
#include <stdlib.h>

#include "base/random_bytes.h"

#include <cstring>
#include <stdexcept>

namespace tvu {

void RandomBytes(void* out, std::size_t size) {
  auto* p = static_cast<unsigned char*>(out);
  while (size > 0) {
    unsigned int value = 0;
    if (rand_s(&value) != 0) throw std::runtime_error("the system's random source gave no bytes");
    const std::size_t take = size < sizeof value ? size : sizeof value;
    std::memcpy(p, &value, take);
    p += take;
    size -= take;
  }
}

}  // namespace tvu
