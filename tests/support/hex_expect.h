#pragma once
// What Intel HEX lines put where, read by the tests on their own (not with the program's reader),
// so a fault in the program's conversion cannot hide itself.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tvu::testing {

// Linear address -> byte for data records, with extended segment (02) and linear (04) bases.
inline std::map<std::uint32_t, std::uint8_t> HexData(const std::vector<std::string>& lines) {
  std::map<std::uint32_t, std::uint8_t> data;
  std::uint32_t segment = 0, linear = 0;
  for (const std::string& l : lines) {
    const auto n = static_cast<std::uint32_t>(std::stoul(l.substr(1, 2), nullptr, 16));
    const auto offset = static_cast<std::uint32_t>(std::stoul(l.substr(3, 4), nullptr, 16));
    const auto type = std::stoul(l.substr(7, 2), nullptr, 16);
    if (type == 1) break;
    if (type == 2) segment = static_cast<std::uint32_t>(std::stoul(l.substr(9, 4), nullptr, 16));
    if (type == 4) linear = static_cast<std::uint32_t>(std::stoul(l.substr(9, 4), nullptr, 16));
    if (type != 0) continue;
    for (std::uint32_t i = 0; i < n; ++i) {
      data[(linear << 16) + segment * 16 + offset + i] =
          static_cast<std::uint8_t>(std::stoul(l.substr(9 + 2 * i, 2), nullptr, 16));
    }
  }
  return data;
}

inline std::vector<std::uint8_t> HexBytes(const std::string& hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

}  // namespace tvu::testing
