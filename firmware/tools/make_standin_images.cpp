// Writes the stand-in unit images into a directory (normally firmware/standin/):
//   boot_block.h86, flash_code_modem.h86, flash_code_converter.h86, loader1.hex, loader2.hex, cable.txt
//
// The maker's boot block, flash code and loaders are not part of this repository. These files have the
// same form as the real ones (record layout, sizes, address ranges, the unit's messages as zero-terminated
// texts) so that the program and the virtual unit can run a factory upload end to end. Every other data
// byte is filler from a fixed-seed pseudo-random sequence, so the output is the same on every run.
//
// Usage: tvu_make_standin_images <output-directory>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The boot block's messages, in the order the boot block holds them.
const std::vector<std::string> kBootMessages = {
    "SEND BLOCK\r",
    "ERASE COMPLETE\r",
    "ERASING...\r",
    "ERASE BLOCK TIMEOUT: ",
    "RESEND BLOCK\r",
    "UPLOAD COMPLETE. PLEASE CYCLE POWER.\r",
    "ERASE ERROR: ",
    "UPLOAD FAILED\r",
    "INVALID START\r",
    "READY\r",
    "BLOCK BASE INDEX: ",
    "THANK YOU\r",
};

// The flash code holds the same messages except the block base report, and three of its own.
std::vector<std::string> FlashCodeMessages() {
  std::vector<std::string> out;
  for (const auto& m : kBootMessages)
    if (m != "BLOCK BASE INDEX: ") out.push_back(m);
  out.push_back("But, Nobody is Home.\r");
  out.push_back("The lights are ON...\r");
  out.push_back("I'm in User_Main.  FLASHCODE VER 2.0\r");
  return out;
}

const std::vector<std::string> kCableLines = {
    "  Serial Cable Detail for Modems:",
    "",
    "  DB9  Female at both ends of the cable",
    "",
    "  Pin 2  -------  Pin 2",
    "  Pin 3  -------  Pin 3",
    "  Pin 5  -------  Pin 5",
    "",
    "  NO OTHER PINS SHOULD BE CONNECTED",
    "",
    "  See Appendix A of the RMX-740T Manual",
};

// std::mt19937's output sequence is fixed by the C++ standard, so the filler is the same with every
// standard library.
class Filler {
 public:
  explicit Filler(std::uint32_t seed) : gen_(seed) {}
  std::uint8_t Next() { return static_cast<std::uint8_t>(gen_() & 0xFFu); }
  Bytes Take(std::size_t n) {
    Bytes b(n);
    for (auto& x : b) x = Next();
    return b;
  }

 private:
  std::mt19937 gen_;
};

// A stretch of memory: its start offset (within the current 64 KiB base), its bytes, and which of the
// bytes belong to a message (and so must stay as they are).
struct Area {
  std::uint16_t start = 0;
  Bytes bytes;
  std::vector<bool> fixed;
};

Area FillerArea(Filler& filler, std::uint16_t start, std::size_t size) {
  Area a;
  a.start = start;
  a.bytes = filler.Take(size);
  a.fixed.assign(size, false);
  return a;
}

// Places the messages, each followed by its terminating zero, one after the other at `offset` into `area`.
void PlaceMessages(Area& area, std::size_t offset, const std::vector<std::string>& messages) {
  std::size_t at = offset;
  for (const auto& m : messages) {
    for (char c : m) {
      area.bytes.at(at) = static_cast<std::uint8_t>(c);
      area.fixed.at(at) = true;
      ++at;
    }
    area.bytes.at(at) = 0;
    area.fixed.at(at) = true;
    ++at;
  }
}

std::string Hex2(unsigned v) {
  static const char* digits = "0123456789ABCDEF";
  return {digits[(v >> 4) & 0xF], digits[v & 0xF]};
}

std::uint8_t Checksum(std::uint8_t count, std::uint16_t address, std::uint8_t type, const std::uint8_t* data,
                      std::size_t n) {
  unsigned sum = count + (address >> 8) + (address & 0xFF) + type;
  for (std::size_t i = 0; i < n; ++i) sum += data[i];
  return static_cast<std::uint8_t>(-sum & 0xFF);
}

std::string Record(std::uint8_t type, std::uint16_t address, const std::uint8_t* data, std::size_t n) {
  const auto count = static_cast<std::uint8_t>(n);
  std::string line = ":" + Hex2(count) + Hex2(address >> 8) + Hex2(address & 0xFF) + Hex2(type);
  for (std::size_t i = 0; i < n; ++i) line += Hex2(data[i]);
  return line + Hex2(Checksum(count, address, type, data, n));
}

std::string BaseRecord(std::uint8_t type, std::uint16_t value) {
  const std::array<std::uint8_t, 2> data = {static_cast<std::uint8_t>(value >> 8),
                                            static_cast<std::uint8_t>(value & 0xFF)};
  return Record(type, 0, data.data(), data.size());
}

const std::string kEndRecord = ":00000001FF";

// Data records of 16 bytes (the last one shorter when the area's size asks for it).
// With `no_zero_checksum`, a record whose checksum would be 00 gets one of its filler bytes changed:
// the bootstrap loader answers each record with its checksum, and a zero byte never reaches the
// program's received text, so such a record could never be confirmed.
void AppendDataRecords(std::vector<std::string>& lines, Area& area, bool no_zero_checksum) {
  for (std::size_t pos = 0; pos < area.bytes.size(); pos += 16) {
    const std::size_t n = std::min<std::size_t>(16, area.bytes.size() - pos);
    const auto address = static_cast<std::uint16_t>(area.start + pos);
    std::uint8_t* data = area.bytes.data() + pos;
    if (no_zero_checksum && Checksum(static_cast<std::uint8_t>(n), address, 0, data, n) == 0) {
      std::size_t i = n;
      while (i > 0 && area.fixed[pos + i - 1]) --i;
      if (i == 0) throw std::runtime_error("a boot block record made only of message bytes has checksum 00");
      ++data[i - 1];  // the checksum becomes FF
    }
    lines.push_back(Record(0x00, address, data, n));
  }
}

std::vector<std::string> BootBlock() {
  Filler filler(0x7B00B10Cu);
  std::vector<std::string> lines;
  // The reset vector area of the first 64 KiB: 12 bytes at 0x00000.
  lines.push_back(BaseRecord(0x04, 0x0000));
  Area vectors = FillerArea(filler, 0x0000, 12);
  AppendDataRecords(lines, vectors, true);
  // The boot block itself: 2,500 bytes at 0x80000.
  lines.push_back(BaseRecord(0x04, 0x0008));
  Area code = FillerArea(filler, 0x0000, 2500);
  PlaceMessages(code, 0x0800, kBootMessages);
  AppendDataRecords(lines, code, true);
  lines.push_back(kEndRecord);
  return lines;
}

struct Range {
  std::uint16_t first, last;  // inclusive
};

std::vector<std::string> FlashCode(std::uint32_t seed, const std::vector<Range>& ranges, std::uint16_t text_at) {
  Filler filler(seed);
  std::vector<std::string> lines;
  lines.push_back(BaseRecord(0x02, 0x0000));
  bool placed = false;
  for (const auto& r : ranges) {
    Area area = FillerArea(filler, r.first, std::size_t{r.last} - r.first + 1u);
    if (text_at >= r.first && text_at <= r.last) {
      PlaceMessages(area, text_at - r.first, FlashCodeMessages());
      placed = true;
    }
    AppendDataRecords(lines, area, false);
  }
  if (!placed) throw std::runtime_error("the flash code's message offset lies outside its data");
  lines.push_back(kEndRecord);
  return lines;
}

std::string HexText(const Bytes& b) {
  std::string s;
  for (auto x : b) s += Hex2(x);
  return s;
}

void WriteLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const auto& l : lines) out << l << '\n';
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " <output-directory>\n";
    return 2;
  }
  try {
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);

    WriteLines(dir / "boot_block.h86", BootBlock());
    WriteLines(dir / "flash_code_modem.h86",
               FlashCode(0x0F1A5401u, {{0x0000, 0x030F}, {0x0400, 0x145F}, {0x8000, 0x811F}, {0x8200, 0x830F}},
                         0x1000));
    WriteLines(dir / "flash_code_converter.h86",
               FlashCode(0x0C0E7E12u,
                         {{0x0000, 0x00BF},
                          {0x0110, 0x034F},
                          {0x0400, 0x146F},
                          {0x8000, 0x80BF},
                          {0x8110, 0x811F},
                          {0x8200, 0x829D}},
                         0x1000));

    // Loader 1 is one piece of 32 bytes; Loader 2 is sent in three pieces of 56, 56 and 60 bytes.
    Filler loaders(0x0C161u);
    WriteLines(dir / "loader1.hex", {HexText(loaders.Take(32))});
    WriteLines(dir / "loader2.hex",
               {HexText(loaders.Take(56)), HexText(loaders.Take(56)), HexText(loaders.Take(60))});

    WriteLines(dir / "cable.txt", kCableLines);
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
