// The bytes a conversion writes, held against digests recorded from a known-good build: a
// change made for speed (how the image is held, how the files are written) must leave every
// byte of the .BIN and the .TVU as it was. The shapes are the benchmark's: a sparse image
// (regions scattered over the 4 MiB flash, some not on a record boundary, one at its very top)
// and a small fully used one; the .BIN is also fed back as a .bin input.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/convert_input.h"
#include "tests/support/run_fixture.h"

namespace tvu {
namespace {

using testing::TempDir;

// FNV-1a, 64 bits: enough to tell one output from another.
std::uint64_t Digest(const std::string& bytes) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001B3ull;
  return h;
}

class Hex {
 public:
  void Data(std::uint32_t address, std::size_t n) {
    if ((address >> 16) != linear_) {
      linear_ = address >> 16;
      Record(4, 0, {static_cast<std::uint8_t>(linear_ >> 8), static_cast<std::uint8_t>(linear_)});
    }
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) {
      seed_ = seed_ * 1664525u + 1013904223u;
      b = static_cast<std::uint8_t>(seed_ >> 24);
    }
    Record(0, address & 0xFFFF, bytes);
  }
  std::string End() {
    Record(1, 0, {});
    return text_;
  }

 private:
  void Record(unsigned type, unsigned offset, const std::vector<std::uint8_t>& data) {
    static constexpr char d[] = "0123456789ABCDEF";
    unsigned sum = 0;
    auto byte = [&](unsigned v) {
      text_ += d[(v >> 4) & 0xF];
      text_ += d[v & 0xF];
      sum += v;
    };
    text_ += ':';
    byte(static_cast<unsigned>(data.size()));
    byte((offset >> 8) & 0xFF);
    byte(offset & 0xFF);
    byte(type);
    for (std::uint8_t b : data) byte(b);
    const unsigned check = (0x100 - (sum & 0xFF)) & 0xFF;
    byte(check);
    text_ += "\r\n";
  }
  std::string text_;
  unsigned linear_ = 0xFFFFFFFF;
  std::uint32_t seed_ = 12345;
};

std::string SparseHex() {
  Hex h;
  for (std::uint32_t r = 0; r < 16; ++r) {
    const std::uint32_t start = r * 0x40000 + 0x1000 * (r % 5) + (r % 3) * 40;  // some off a record
    for (std::uint32_t a = start; a < start + 0x3000; a += 16) h.Data(a, 16);
  }
  for (std::uint32_t a = 0x3FFF00; a < 0x400000; a += 32) h.Data(a, 32);  // the flash's last records
  return h.End();
}

std::string SmallHex() {
  Hex h;
  for (std::uint32_t a = 0; a < 256 * 1024; a += 16) h.Data(a, 16);
  return h.End();
}

// A few bytes: one record across a 4 KiB page boundary, one in the upper half; the flash's last
// record stays erased.
std::string TinyHex() {
  Hex h;
  h.Data(0x0FF8, 16);
  h.Data(0x200040, 16);
  return h.End();
}

struct BytesCase {
  const char* name;
  std::string (*hex)();
  std::int32_t blocks;
  const char* checksum;
  std::uint64_t bin_digest;
  std::uint64_t tvu_digest;
};
void PrintTo(const BytesCase& c, std::ostream* os) { *os << c.name; }

class ConversionBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(ConversionBytes, OutputsAreTheRecordedOnes) {
  const BytesCase& c = GetParam();
  TempDir d;
  d.Write("fw.h86", c.hex());
  const ConversionResult r = ConvertInput(d.File("fw.h86"), 38400);
  ASSERT_TRUE(r.ready()) << r.message;
  const std::string bin = d.Read("fw.BIN");
  const std::string tvu = d.Read("fw.TVU");
  EXPECT_EQ(bin.size(), 4u << 20);
  EXPECT_EQ(tvu.size(), static_cast<std::size_t>(c.blocks) * 135 + 4);
  EXPECT_EQ(r.blocks, c.blocks);
  EXPECT_EQ(r.checksum, c.checksum);
  EXPECT_EQ(Digest(bin), c.bin_digest) << std::hex << Digest(bin);
  EXPECT_EQ(Digest(tvu), c.tvu_digest) << std::hex << Digest(tvu);

  // The same image given as a .bin makes the same block file.
  d.Write("again.bin", bin);
  const ConversionResult again = ConvertInput(d.File("again.bin"), 38400);
  ASSERT_TRUE(again.ready()) << again.message;
  EXPECT_EQ(d.Read("again.TVU"), tvu);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ConversionBytes,
                         ::testing::Values(BytesCase{"Sparse", SparseHex, 1548, "B0ED", 0x5C6C5460854841BAull,
                                                     0xE7F2CCD157D6EB3Aull},
                                           BytesCase{"Small256KiB", SmallHex, 2048, "57BF", 0x9A436A79BF256006ull,
                                                     0x6265DAEAB7AB887Full},
                                           BytesCase{"TinyAcrossAPage", TinyHex, 3, "EFCB", 0x42FD4ECD5E31E0BEull,
                                                     0x2E0B709531C94C9Full}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tvu
