#pragma once
// A small Intel HEX decoder of the tests' own, so that the images are checked independently of the
// build's checker and of the program's converters.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvu::firmware::test {

struct HexRecord {
  int count = 0;
  unsigned address = 0;
  int type = 0;
  std::vector<std::uint8_t> data;
  int checksum = 0;
  unsigned byte_sum = 0;  // of every byte on the line, checksum included
};

inline int UpperHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes a line of ":" and upper-case digit pairs whose byte count matches its length.
inline std::optional<HexRecord> DecodeUpperHexLine(const std::string& line) {
  if (line.size() < 11 || line[0] != ':' || line.size() % 2 == 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 1; i < line.size(); i += 2) {
    const int hi = UpperHexDigit(line[i]);
    const int lo = UpperHexDigit(line[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  HexRecord r;
  r.count = bytes[0];
  if (bytes.size() != static_cast<std::size_t>(r.count) + 5) return std::nullopt;
  r.address = static_cast<unsigned>(bytes[1] << 8 | bytes[2]);
  r.type = bytes[3];
  r.data.assign(bytes.begin() + 4, bytes.end() - 1);
  r.checksum = bytes.back();
  for (auto b : bytes) r.byte_sum += b;
  return r;
}

// Writes a record line with upper-case digits and a valid checksum.
inline std::string MakeHexLine(int type, unsigned address, const std::vector<std::uint8_t>& data) {
  static const char* digits = "0123456789ABCDEF";
  std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(address >> 8),
                                     static_cast<std::uint8_t>(address & 0xFF), static_cast<std::uint8_t>(type)};
  bytes.insert(bytes.end(), data.begin(), data.end());
  unsigned sum = 0;
  for (auto b : bytes) sum += b;
  bytes.push_back(static_cast<std::uint8_t>(-sum & 0xFFu));
  std::string line = ":";
  for (auto b : bytes) {
    line += digits[b >> 4];
    line += digits[b & 0xF];
  }
  return line;
}

}  // namespace tvu::firmware::test
