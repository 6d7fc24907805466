#pragma once
// The sizes the conversions and the transfer share: the image records, the two image sizes and
// the 135-byte upload block with its trailer.
//
// Upload block:   offset 0, 6 bytes    the record's image address, six upper-case hex digits
//                 offset 6, 128 bytes  the record's bytes
//                 offset 134, 1 byte   the sum of bytes 0 to 133 modulo 256
// Block file:     N blocks in ascending address order, then the image checksum (the sum of every
//                 image byte modulo 65,536) as four upper-case hex digits.
#include <cstddef>
#include <cstdint>

namespace tvu {

// Image records.
inline constexpr std::int32_t kRecordSize = 128;
inline constexpr std::uint8_t kErased = 0xFF;
// The main upload's image: the unit's whole 4 MiB flash.
inline constexpr std::int32_t kMainImageRecords = 32768;
// The factory upload's flash code image: 64 KiB.
inline constexpr std::int32_t kFactoryImageRecords = 512;
inline constexpr std::int64_t kMainImageBytes = std::int64_t{kMainImageRecords} * kRecordSize;
inline constexpr std::int64_t kFactoryImageBytes = std::int64_t{kFactoryImageRecords} * kRecordSize;

// Upload blocks.
inline constexpr std::size_t kBlockAddressOffset = 0;
inline constexpr std::size_t kBlockAddressSize = 6;
inline constexpr std::size_t kBlockDataOffset = kBlockAddressOffset + kBlockAddressSize;
inline constexpr std::size_t kBlockDataSize = kRecordSize;
inline constexpr std::size_t kBlockChecksumOffset = kBlockDataOffset + kBlockDataSize;  // 134
inline constexpr std::size_t kBlockSize = kBlockChecksumOffset + 1;                       // 135
inline constexpr std::size_t kTrailerSize = 4;
// The most blocks a main upload file can have: one per record of the 4 MiB flash.
inline constexpr std::int32_t kMaxBlocks = kMainImageRecords;

}  // namespace tvu
