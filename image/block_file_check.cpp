/*
 * Checks a block file held in memory and words the result. The length is judged first, then the
 * blocks in file order up to the first fault, and last the trailer against the sum the blocks
 * give. All findings go into one BlockFileReport, which InspectBlockFile fills from a file on disk
 * and the last two functions turn into text.
 */
#include "image/block_file_check.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <sstream>

#include "base/block_layout.h"
#include "base/byte_file.h"
#include "base/hex_text.h"
#include "base/file_error.h"

namespace tvu {
namespace {

constexpr std::size_t kBlock = kBlockSize;
constexpr std::size_t kTrailer = kTrailerSize;
constexpr auto kFlashBytes = static_cast<std::uint32_t>(kMainImageBytes);

// Quotes bytes for a message, with those outside printable ASCII as \xNN, so that damaged data
// cannot break up the line: 41 0A becomes "A\x0A".
std::string Printable(const std::uint8_t* p, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] >= 0x20 && p[i] < 0x7F) {
      s += static_cast<char>(p[i]);
    } else {
      s += "\\x" + HexText(p[i], 2);
    }
  }
  return "\"" + s + "\"";
}

bool ReadHex(const std::uint8_t* p, std::size_t n, std::uint32_t& value) {
  const std::optional<std::uint32_t> v = ParseHex(std::string_view(reinterpret_cast<const char*>(p), n));
  // A failed parse leaves 0 in `value`, never an old number.
  value = v.value_or(0);
  return v.has_value();
}

// Block 0 stands for the file as a whole and gets no "block N: " prefix. Block faults return right
// after this call, so the first one is what the report keeps.
void Refuse(BlockFileReport& r, std::int32_t block, std::string why) {
  r.sound = false;
  r.fault_block = block;
  r.reason = block > 0 ? "block " + std::to_string(block) + ": " + why : std::move(why);
}

// Why a file of `size` bytes cannot be a block file; empty when its length is right.
std::string LengthFault(std::int64_t size) {
  // The test for fewer than 4 bytes must come first: a negative difference would turn into a huge
  // unsigned number in the remainder. 274 bytes pass as 2 x 135 + 4, and 4 bytes pass as a file
  // without blocks.
  if (size < static_cast<std::int64_t>(kTrailer) || (size - static_cast<std::int64_t>(kTrailer)) % kBlock != 0) {
    return "the file is " + std::to_string(size) + " bytes long, not 135 x N + 4";
  }
  const std::int64_t n = (size - static_cast<std::int64_t>(kTrailer)) / static_cast<std::int64_t>(kBlock);
  if (n > kMaxBlocks) {
    return std::to_string(n) + " blocks are more than the 4 MiB flash holds (" + std::to_string(kMaxBlocks) + ")";
  }
  return {};
}

BlockFileReport LengthOnly(std::int64_t size) {
  BlockFileReport r;
  r.size = size;
  // The division drops the 4 trailer bytes (274 / 135 = 2). The clamp keeps the count of a huge
  // file within 32 bits.
  r.blocks = static_cast<std::int32_t>(std::min<std::int64_t>(size / static_cast<std::int64_t>(kBlock), INT32_MAX));
  if (std::string why = LengthFault(size); !why.empty()) Refuse(r, 0, std::move(why));
  return r;
}

}  // namespace

BlockFileReport CheckBlockFile(std::span<const std::uint8_t> bytes) {
  BlockFileReport r = LengthOnly(static_cast<std::int64_t>(bytes.size()));
  // An empty reason means the length is right; `sound` is still false here. From now on every
  // block and the trailer can be read without further bounds checks.
  if (!r.reason.empty()) return r;
  const std::size_t n = static_cast<std::size_t>(r.blocks);
  r.sound = true;
  std::uint32_t sum = 0;
  // Below any address, so that a first block at address 0 passes the ascending test.
  std::int64_t previous = -1;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* b = bytes.data() + i * kBlock;
    const auto number = static_cast<std::int32_t>(i + 1);
    std::uint32_t address = 0;
    if (!ReadHex(b, kBlockAddressSize, address)) {
      Refuse(r, number, "address " + Printable(b, kBlockAddressSize) + " is not six hexadecimal digits");
      return r;
    }
    if (address % kRecordSize != 0) {
      Refuse(r, number, "address " + HexText(address, 6) + " is not on a 128-byte boundary");
      return r;
    }
    // Six digits give at most FFFFFF, so the addition cannot overflow. The last address accepted
    // is 3FFF80.
    if (address + kRecordSize > kFlashBytes) {
      Refuse(r, number, "address " + HexText(address, 6) + " lies beyond the 4 MiB flash");
      return r;
    }
    // Equal addresses are refused too, so no record can be counted twice in the image checksum.
    if (static_cast<std::int64_t>(address) <= previous) {
      Refuse(r, number, "address " + HexText(address, 6) + " does not follow " +
                            HexText(static_cast<std::uint32_t>(previous), 6) + " (addresses must ascend)");
      return r;
    }
    unsigned block_sum = 0;
    // Kept apart from the address characters, which count in the block checksum but not in the
    // image checksum.
    unsigned data_sum = 0;
    for (std::size_t k = 0; k < kBlockAddressSize; ++k) block_sum += b[k];
    for (std::size_t k = kBlockDataOffset; k < kBlockChecksumOffset; ++k) data_sum += b[k];
    block_sum += data_sum;
    if (static_cast<std::uint8_t>(block_sum) != b[kBlockChecksumOffset]) {
      Refuse(r, number, "block checksum is " + HexText(b[kBlockChecksumOffset], 2) + ", expected " +
                            HexText(static_cast<std::uint8_t>(block_sum), 2));
      return r;
    }
    sum += data_sum;
    // Blocks at 000000 and 000080 make one range ending at 000100; a next block at 000200 starts
    // another.
    if (!r.ranges.empty() && r.ranges.back().end == address) {
      r.ranges.back().end = address + kRecordSize;
    } else {
      r.ranges.push_back({address, address + kRecordSize});
    }
    previous = address;
  }
  const std::uint8_t* t = bytes.data() + n * kBlock;
  r.trailer = std::string(reinterpret_cast<const char*>(t), kTrailer);
  r.data_sum = static_cast<std::uint16_t>(sum);
  // Each record without a block counts as erased, 32,640 a record. The length check keeps n within
  // kMaxBlocks, so the subtraction cannot wrap. A single block of zeros leaves 32,767 erased
  // records and gives 8080.
  r.image_checksum = static_cast<std::uint16_t>(sum + 0xFFu * 128u * static_cast<std::uint32_t>(kMaxBlocks - n));
  std::uint32_t trailer_value = 0;
  if (!ReadHex(t, kTrailer, trailer_value)) {
    Refuse(r, 0, "trailer " + Printable(t, kTrailer) + " is not four hexadecimal digits");
    // Replaced after the message is built, so the report carries a printable form instead of the
    // raw bytes.
    r.trailer = Printable(t, kTrailer);
  } else if (trailer_value != r.image_checksum) {
    // The builder writes the checksum of the image the blocks come from: a trailer that is not
    // the checksum of these blocks means blocks were changed, lost or put together from two files,
    // and the unit's checksum would be compared with a wrong one.
    Refuse(r, 0, "damaged: the trailer holds the checksum " + r.trailer + ", the blocks give " +
                     HexText(r.image_checksum, 4));
  }
  return r;
}

BlockFileReport InspectBlockFile(const std::string& path) {
  ByteFile f;
  f.Assign(path);
  f.Reset();
  const std::int64_t size = f.Size();
  // Tested before the buffer is allocated, so a huge file of the wrong kind costs no memory.
  if (!LengthFault(size).empty()) {
    f.Close();
    return LengthOnly(size);
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  f.Read(bytes.data(), bytes.size());
  f.Close();
  return CheckBlockFile(bytes);
}

std::string BlockFileRefusal(const std::string& path, const BlockFileReport& report) {
  return path + ": not a valid upload block file: " + report.reason;
}

std::string DescribeBlockFile(const std::string& path, const BlockFileReport& r) {
  std::ostringstream s;
  s << "File: " << path << "\n";
  s << "Size: " << r.size << " bytes\n";
  s << "Blocks: " << r.blocks << "\n";
  // The fields printed further down are filled completely only for a sound file, and "matches the
  // trailer" relies on this return.
  if (!r.sound) {
    s << "Sound: no: " << r.reason << "\n";
    return s.str();
  }
  s << "Sound: yes\n";
  s << "Trailer (image checksum): " << r.trailer << "\n";
  s << "Checksum of a 4 MiB image with these blocks: " << HexText(r.image_checksum, 4) << " (matches the trailer)\n";
  s << "Address ranges:";
  if (r.ranges.empty()) s << " none (every record erased)";
  s << "\n";
  for (const AddressRange& a : r.ranges) {
    // `end` is one past the last address: 000000 to 000100 prints as 000000 - 0000FF, 2 blocks.
    s << "  " << HexText(a.begin, 6) << " - " << HexText(a.end - 1, 6) << "  (" << (a.end - a.begin) / 128
      << " blocks)\n";
  }
  return s.str();
}

}  // namespace tvu
