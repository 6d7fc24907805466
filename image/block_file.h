#pragma once
// The upload block file (.tvu): one 135-byte block for every 128-byte record of the image that
// is not erased — six upper-case hexadecimal address characters, the 128 bytes, and the sum of
// those 134 bytes modulo 256 — then the image checksum (the sum of every image byte modulo
// 65,536) as four upper-case hexadecimal characters. The layout's names are in
// base/block_layout.h.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/block_layout.h"
#include "base/byte_file.h"
#include "base/image_fill.h"

namespace tvu {

struct BlockBuildResult {
  std::int32_t blocks = 0;
  std::uint16_t checksum = 0;
  std::array<std::uint8_t, kBlockSize> last_block{};    // the last block written (all zero when none)
  std::array<std::uint8_t, kRecordSize> last_record{};  // the image's last record
};

// Builds the blocks and the trailer of `image` (a whole number of records) and hands the bytes
// to `out` in large pieces, in file order. With `fill`, the pages it has not filled are erased
// and not read.
BlockBuildResult BuildBlocks(std::span<const std::uint8_t> image,
                             const std::function<void(const std::uint8_t*, std::size_t)>& out,
                             const ImageFill* fill = nullptr);

// Writes the blocks and the trailer of `image` to the open file `out`, at its position.
BlockBuildResult WriteBlockFile(std::span<const std::uint8_t> image, ByteFile& out, const ImageFill* fill = nullptr);

// The sum of the first 134 bytes modulo 256.
std::uint8_t BlockChecksum(std::span<const std::uint8_t> first_134);

// The character code (0..255) of a one-character text (0 for an empty text).
std::uint8_t CharCode(std::string_view one_char);

// The four trailer characters at f's position.
std::string ReadTrailer(ByteFile& f);

// Why an upload of no blocks is refused: the unit would be erased and given nothing.
std::string NothingToUploadText(const std::string& source);

}  // namespace tvu
