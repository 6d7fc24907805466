// Fuzzes the upload block file check: any bytes must give a report — sound only when the length,
// every address and checksum and the trailer hold — without crashing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "image/block_file_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tvu::BlockFileReport r = tvu::CheckBlockFile({data, size});
  (void)tvu::DescribeBlockFile("fuzz", r);
  if (!r.sound) {
    if (r.reason.empty()) std::abort();
    return 0;
  }
  if (size != static_cast<std::size_t>(r.blocks) * 135 + 4) std::abort();
  std::uint32_t covered = 0;
  std::uint32_t last_end = 0;
  for (std::size_t i = 0; i < r.ranges.size(); ++i) {
    const tvu::AddressRange& a = r.ranges[i];
    if (a.begin % 128 != 0 || a.end % 128 != 0 || a.end <= a.begin || a.end > (4u << 20)) std::abort();
    if (i > 0 && a.begin <= last_end) std::abort();  // joined ranges never touch
    last_end = a.end;
    covered += (a.end - a.begin) / 128;
  }
  if (covered != static_cast<std::uint32_t>(r.blocks)) std::abort();
  for (std::size_t b = 0; b < static_cast<std::size_t>(r.blocks); ++b) {
    unsigned sum = 0;
    for (std::size_t k = 0; k < 134; ++k) sum += data[b * 135 + k];
    if (static_cast<std::uint8_t>(sum) != data[b * 135 + 134]) std::abort();
  }
  return 0;
}
