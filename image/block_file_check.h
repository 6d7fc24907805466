#pragma once
// Checks an upload block file before it is offered for upload: its length must be
// 135 × N + 4, every block's address six hexadecimal digits on a 128-byte boundary inside the
// 4 MiB flash and above the one before, every block checksum must hold, and the trailer must be
// four hexadecimal digits holding the checksum of the 4 MiB image the blocks make. The check
// works on a memory buffer (the fuzzer drives it) and describes the file for `tvuflash info`.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/block_layout.h"

namespace tvu {

struct AddressRange {
  std::uint32_t begin = 0;  // first address
  std::uint32_t end = 0;    // one past the last
};

struct BlockFileReport {
  std::int64_t size = 0;
  std::int32_t blocks = 0;        // N, the file size divided by 135, rounded down
  bool sound = false;
  std::int32_t fault_block = 0;   // 1-based number of the first faulty block; 0: the file as a whole
  std::string reason;             // why it is refused (empty when sound)
  std::vector<AddressRange> ranges;  // consecutive blocks joined, as far as the file is sound
  std::string trailer;            // the trailer's four characters (when the length is right)
  std::uint16_t data_sum = 0;     // sum of the blocks' data bytes modulo 65,536
  // The checksum a 4 MiB image with these blocks has (the rest erased); compare with trailer.
  std::uint16_t image_checksum = 0;
};


BlockFileReport CheckBlockFile(std::span<const std::uint8_t> bytes);

// Reads and checks the file at `path`. Throws FileError when it cannot be read. A file whose
// length cannot be right is refused without reading it.
BlockFileReport InspectBlockFile(const std::string& path);

// The refusal message, e.g. "MAIN.TVU: not a valid upload block file: block 3: ...".
std::string BlockFileRefusal(const std::string& path, const BlockFileReport& report);

// Several lines describing the file, for the command line's info.
std::string DescribeBlockFile(const std::string& path, const BlockFileReport& report);

}  // namespace tvu
