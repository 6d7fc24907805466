#pragma once
// The history lines that a transfer overwrites as it counts up, made and recognised in one
// place: the states write them, and a front end that prints the history as it grows (the
// command line) asks which kind a line is instead of knowing the texts.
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

enum class HistoryLine : std::uint8_t {
  Plain,          // stays as written
  Placeholder,    // kTransferPlaceholder: overwritten by the first counter
  BlockProgress,  // a block counter
  LineProgress,   // a boot line counter
};
HistoryLine KindOfHistoryLine(std::string_view line);

}  // namespace tvu
