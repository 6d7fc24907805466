// Writes the sample firmware that the demo and the end-to-end tests upload: an Intel HEX file
// of 16-byte records with a code area of 256 KiB from address 0 and a data area at 1 MiB reached
// through an extended linear address record, 2,112 non-erased 128-byte records in all, so that
// the upload ends with the unit's checksum query. Deterministic: the same file on every build.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::uint32_t g_state = 0x2545F491u;
std::uint8_t NextByte() {
  g_state ^= g_state << 13;
  g_state ^= g_state >> 17;
  g_state ^= g_state << 5;
  return static_cast<std::uint8_t>(g_state >> 24);
}

void Record(std::FILE* f, std::uint8_t type, std::uint16_t address, const std::vector<std::uint8_t>& data) {
  std::uint32_t sum = static_cast<std::uint32_t>(data.size()) + (address >> 8) + (address & 0xFF) + type;
  std::fprintf(f, ":%02X%04X%02X", static_cast<unsigned>(data.size()), address, type);
  for (const std::uint8_t b : data) {
    std::fprintf(f, "%02X", b);
    sum += b;
  }
  std::fprintf(f, "%02X\r\n", static_cast<unsigned>((0x100 - (sum & 0xFF)) & 0xFF));
}

void Area(std::FILE* f, std::uint32_t start, std::uint32_t length, const std::string& banner) {
  std::vector<std::uint8_t> bytes(length);
  for (auto& b : bytes) b = NextByte();
  for (std::size_t i = 0; i < banner.size() && i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(banner[i]);
  std::uint16_t upper = 0xFFFF;
  for (std::uint32_t off = 0; off < length; off += 16) {
    const std::uint32_t address = start + off;
    if ((address >> 16) != upper) {
      upper = static_cast<std::uint16_t>(address >> 16);
      Record(f, 0x04, 0, {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)});
    }
    Record(f, 0x00, static_cast<std::uint16_t>(address & 0xFFFF),
           std::vector<std::uint8_t>(bytes.begin() + off, bytes.begin() + off + 16));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.h86\n", argv[0]);
    return 2;
  }
  std::FILE* f = std::fopen(argv[1], "wb");
  if (f == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  Area(f, 0x000000, 0x40000, "TVUflash sample firmware - main code area");
  Area(f, 0x100000, 0x2000, "TVUflash sample firmware - data area");
  Record(f, 0x01, 0, {});
  if (std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
