#pragma once
// Intel HEX test files for the benchmarks: a fully used image (4 MiB or less) and a sparse one.
#include <cstdint>
#include <string>

namespace tvu::bench {

// Every byte of the first `image_size` bytes of the flash (all 4 MiB by default), in records of
// `record_size` bytes with extended linear bases.
std::string FullImageHex(std::size_t record_size = 16, std::size_t image_size = 4u << 20);
// A few scattered regions (about 5% of the flash), 16-byte records.
std::string SparseImageHex();

}  // namespace tvu::bench
