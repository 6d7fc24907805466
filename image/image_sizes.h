#pragma once
// Sizes of the binary images the conversions build.
#include <cstdint>

namespace tvu {

inline constexpr std::int32_t kRecordSize = 128;
// The main upload's image: the unit's whole 4 MiB flash.
inline constexpr std::int32_t kMainImageRecords = 32768;
// The factory upload's flash code image: 64 KiB.
inline constexpr std::int32_t kFactoryImageRecords = 512;
inline constexpr std::int64_t kMainImageBytes = std::int64_t{kMainImageRecords} * kRecordSize;
inline constexpr std::int64_t kFactoryImageBytes = std::int64_t{kFactoryImageRecords} * kRecordSize;
inline constexpr std::uint8_t kErased = 0xFF;

}  // namespace tvu
