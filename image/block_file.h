#pragma once
// The upload block file (.tvu): one 135-byte block for every 128-byte record of the image that
// is not erased — six upper-case hexadecimal address characters, the 128 bytes, and the sum of
// those 134 bytes modulo 256 — then the image checksum (the sum of every image byte modulo
// 65,536) as four upper-case hexadecimal characters.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "session/run_context.h"

namespace tvu {

inline constexpr std::size_t kBlockSize = 135;
inline constexpr std::size_t kTrailerSize = 4;

struct BlockBuildResult {
  std::int32_t blocks = 0;
  std::uint16_t checksum = 0;
  std::array<std::uint8_t, 135> last_block{};    // the last block written (all zero when none)
  std::array<std::uint8_t, 128> last_record{};   // the image's last record
};

// Builds the blocks and the trailer of `image` (a whole number of records) and hands the bytes
// to `out` in large pieces, in file order.
BlockBuildResult BuildBlocks(std::span<const std::uint8_t> image,
                             const std::function<void(const std::uint8_t*, std::size_t)>& out);

// Writes the block file from the open image (BinFile, RecordCount records) to the open, empty
// BlockFile; sets BlockTotal and leaves the checksum text in LastReply; closes BinFile. BlockFile
// stays open, positioned at its end.
void BuildBlockFile(RunContext& c);

// The sum of BlockBuffer[0..133] modulo 256.
std::uint8_t BlockChecksum(const RunVars& v);
std::uint8_t BlockChecksum(std::span<const std::uint8_t> first_134);

// The character code (0..255) of a one-character text (0 for an empty text).
std::uint8_t CharCode(std::string_view one_char);

// Reads the four trailer bytes at BlockFile's position into BlockBuffer[0..3] and FileChecksum.
void ReadFileChecksum(RunContext& c);

}  // namespace tvu
