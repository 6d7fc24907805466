#pragma once
// Intel HEX test files for the benchmarks: a fully used 4 MiB image and a sparse one.
#include <cstdint>
#include <string>

namespace tvu::bench {

// Every byte of the 4 MiB flash, in records of `record_size` bytes with extended linear bases.
std::string FullImageHex(std::size_t record_size = 16);
// A few scattered regions (about 5% of the flash), 16-byte records.
std::string SparseImageHex();

}  // namespace tvu::bench
