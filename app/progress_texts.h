#pragma once
// The history lines that a transfer overwrites as it counts up.
#include <cstdint>
#include <string>
#include <string_view>

namespace tvu {

// Added before a transfer's first block or boot line; the counter takes its place.
inline constexpr std::string_view kTransferPlaceholder = "Sending Lines...";

// "Sending block 3 of 2112..."
std::string BlockProgressText(std::int32_t number, std::int32_t total);
// "Sending line 12..."
std::string LineProgressText(std::int32_t number);

}  // namespace tvu
