/*
 * Builds HEX text in memory from a fixed pseudo-random sequence, so each run gives the same text
 * for the same arguments. Both generators feed rising addresses to a Writer, which inserts a base
 * record when the upper 16 address bits change, and finish with an end record.
 */
#include "bench/hex_generator.h"

#include <vector>

namespace tvu::bench {
namespace {

struct Writer {
  std::string text;
  // No 16-bit base equals this value, so the first data record is always preceded by a base
  // record.
  unsigned linear = 0xFFFFFFFF;
  std::uint32_t seed = 12345;

  std::uint8_t Next() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(seed >> 24);
  }
  void Byte(unsigned v, unsigned& sum) {
    static constexpr char d[] = "0123456789ABCDEF";
    text += d[(v >> 4) & 0xF];
    text += d[v & 0xF];
    sum += v;
  }
  void Record(unsigned type, unsigned offset, const std::uint8_t* data, std::size_t n) {
    unsigned sum = 0;
    text += ':';
    Byte(static_cast<unsigned>(n), sum);
    Byte((offset >> 8) & 0xFF, sum);
    Byte(offset & 0xFF, sum);
    Byte(type, sum);
    for (std::size_t i = 0; i < n; ++i) Byte(data[i], sum);
    unsigned ignored = 0;
    // Makes all bytes of the record add up to 0 modulo 256. The end record sums to 1 and gets FF;
    // the outer mask turns 0x100 into 0.
    Byte((0x100 - (sum & 0xFF)) & 0xFF, ignored);
    text += "\r\n";
  }
  void Data(std::uint32_t address, std::size_t n) {
    if ((address >> 16) != linear) {
      linear = address >> 16;
      const std::uint8_t base[2] = {static_cast<std::uint8_t>(linear >> 8), static_cast<std::uint8_t>(linear)};
      Record(4, 0, base, 2);
    }
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) b = Next();
    Record(0, address & 0xFFFF, bytes.data(), n);
  }
};

}  // namespace

std::string FullImageHex(std::size_t record_size, std::size_t image_size) {
  Writer w;
  // Each record takes 13 characters besides its data: the colon, eight header digits, two checksum
  // digits and CR LF.
  w.text.reserve(image_size / record_size * (13 + 2 * record_size) + 1024);
  for (std::uint32_t a = 0; a < image_size; a += static_cast<std::uint32_t>(record_size)) w.Data(a, record_size);
  const std::uint8_t none[1] = {0};
  w.Record(1, 0, none, 0);
  return w.text;
}

std::string SparseImageHex() {
  Writer w;
  // 16 regions of 12 KiB spread over the flash.
  for (std::uint32_t r = 0; r < 16; ++r) {
    // Region 6 starts at 0x180000 + 0x1000 = 0x181000.
    const std::uint32_t start = r * 0x40000 + 0x1000 * (r % 5);
    for (std::uint32_t a = start; a < start + 0x3000; a += 16) w.Data(a, 16);
  }
  const std::uint8_t none[1] = {0};
  w.Record(1, 0, none, 0);
  return w.text;
}

}  // namespace tvu::bench
