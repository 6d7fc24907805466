#pragma once
// Upload blocks for the tests, made here independently of the program: six hexadecimal address
// characters, 128 data bytes, the sum of those 134 bytes modulo 256.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace tvu::testing {

// The block at `address` holding `data` (erased, 0xFF, past its end).
inline std::string UploadBlock(std::uint32_t address, const std::vector<std::uint8_t>& data, bool lower = false) {
  char text[16];
  std::snprintf(text, sizeof text, lower ? "%06x" : "%06X", static_cast<unsigned>(address));
  std::string block(text, 6);
  for (std::size_t i = 0; i < 128; ++i) block.push_back(static_cast<char>(i < data.size() ? data[i] : 0xFF));
  unsigned sum = 0;
  for (const char ch : block) sum += static_cast<std::uint8_t>(ch);
  block.push_back(static_cast<char>(sum & 0xFF));
  return block;
}

// The block at `address` with every data byte `fill`.
inline std::string UploadBlock(std::uint32_t address, std::uint8_t fill, bool lower = false) {
  return UploadBlock(address, std::vector<std::uint8_t>(128, fill), lower);
}

// A block file of `n` blocks at 0, 0x80, ... whose data bytes are fill(i) for block i, with
// `trailer` behind them.
inline std::string UploadBlockFile(int n, const std::function<std::uint8_t(int)>& fill, const std::string& trailer) {
  std::string out;
  for (int i = 0; i < n; ++i) out += UploadBlock(static_cast<std::uint32_t>(i) * 128, fill(i));
  return out + trailer;
}

// Sets block n's checksum byte right again after a test changed the block.
inline void ResealBlock(std::string& file, std::size_t n) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < 134; ++i) sum += static_cast<std::uint8_t>(file[n * 135 + i]);
  file[n * 135 + 134] = static_cast<char>(sum & 0xFF);
}

}  // namespace tvu::testing
