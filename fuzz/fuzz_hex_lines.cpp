// Fuzzes the Intel HEX line reader and the conversion into an image: any bytes, cut into lines
// as a HEX file is, must either convert or stop with InputError — never crash, never write
// outside the image. A record the parser accepts must read back as the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_error.h"
#include "image/hex_conversion.h"
#include "image/hex_record.h"

namespace {

// The line as the parser understood it, in upper case without trailing blanks.
std::string Canonical(std::string_view line) {
  std::string s(line);
  while (s.size() > 1 && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  for (char& c : s) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

std::string Rebuilt(const tvu::HexRecord& r) {
  std::string s = ":" + tvu::HexText(r.count, 2) + tvu::HexText(r.offset, 4) + tvu::HexText(r.type, 2);
  for (std::size_t i = 0; i < r.count; ++i) s += tvu::HexText(r.data[i], 2);
  return s + tvu::HexText(r.checksum, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::uint8_t> image(64 * 1024, 0xFF);
  tvu::HexConversion conv(image, "fuzz");
  tvu::HexRecord rec;
  long number = 0;
  std::size_t start = 0;
  while (start < text.size() && !conv.end_seen()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    ++number;

    const tvu::HexFault fault = tvu::ParseHexRecord(line, rec);
    if (fault == tvu::HexFault::None && Canonical(line) != Rebuilt(rec)) std::abort();
    if (fault == tvu::HexFault::None &&
        static_cast<std::uint8_t>(rec.checksum + rec.count + (rec.offset >> 8) + (rec.offset & 0xFF) + rec.type +
                                  [&] {
                                    unsigned s = 0;
                                    for (std::size_t i = 0; i < rec.count; ++i) s += rec.data[i];
                                    return s;
                                  }()) != 0) {
      std::abort();  // accepted with a checksum that does not hold
    }
    (void)tvu::DescribeHexFault(fault, line, rec);
    try {
      conv.TakeLine(line, number);
    } catch (const tvu::InputError&) {
      if (fault == tvu::HexFault::None && rec.type != 0) std::abort();  // only data can be refused then
      return 0;
    }
    if (fault != tvu::HexFault::None) std::abort();  // a damaged line was taken
    if (conv.dirty() && conv.dirty_end() > image.size()) std::abort();
  }
  return 0;
}
