/*
 * Record does the work: it writes count, offset, type and data as digit pairs through HexByte
 * while summing them, then appends the checksum. Data, Segment and Linear pick the record type,
 * the last two splitting a 16-bit base high byte first. Lines joins finished records and puts a
 * line end after each, the last included.
 */
#pragma once
// Builds Intel HEX record lines for the tests, with correct checksums unless told otherwise.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tvu::testing {

inline std::string HexByte(unsigned v, bool lower = false) {
  const char* d = lower ? "0123456789abcdef" : "0123456789ABCDEF";
  return {d[(v >> 4) & 0xF], d[v & 0xF]};
}

// One record line (no line end). `checksum_delta` spoils the checksum when not 0.
inline std::string Record(unsigned type, unsigned offset, const std::vector<std::uint8_t>& data,
                          bool lower = false, int checksum_delta = 0) {
  unsigned sum = static_cast<unsigned>(data.size()) + (offset >> 8) + (offset & 0xFF) + type;
  std::string s = ":" + HexByte(static_cast<unsigned>(data.size()), lower) + HexByte(offset >> 8, lower) +
                  HexByte(offset & 0xFF, lower) + HexByte(type, lower);
  for (std::uint8_t b : data) {
    s += HexByte(b, lower);
    sum += b;
  }
  // Data(0x0010, {0x12, 0x34, 0x56, 0x78}) sums to 0x128, so 0x100 - 0x28 gives D8; a delta of 1
  // makes it D9. The outer mask turns 0x100 into 00.
  s += HexByte((0x100 - (sum & 0xFF) + static_cast<unsigned>(checksum_delta)) & 0xFF, lower);
  return s;
}

inline std::string Data(unsigned offset, const std::vector<std::uint8_t>& data) { return Record(0, offset, data); }
inline std::string Segment(unsigned base) { return Record(2, 0, {static_cast<std::uint8_t>(base >> 8), static_cast<std::uint8_t>(base)}); }
inline std::string Linear(unsigned base) { return Record(4, 0, {static_cast<std::uint8_t>(base >> 8), static_cast<std::uint8_t>(base)}); }
inline std::string End() { return ":00000001FF"; }

inline std::string Lines(std::initializer_list<std::string> lines, const char* eol = "\r\n") {
  std::string s;
  for (const auto& l : lines) s += l + eol;
  return s;
}

}  // namespace tvu::testing
