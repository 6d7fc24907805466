#include "image/hex_record.h"

#include <array>
#include <cstdint>

namespace tvu {
namespace {

inline int Digit(char c) { return HexDigitValue(c); }

// The byte two hexadecimal digits stand for, by the two characters at once (the first in the low
// eight bits of the index), or -1 when either is no digit: one look-up per byte of a record.
std::array<std::int16_t, 65536> MakePairTable() {
  std::array<std::int16_t, 65536> table{};
  for (unsigned i = 0; i < 65536; ++i) {
    const int hi = hex_detail::kTable[i & 0xFF];
    const int lo = hex_detail::kTable[i >> 8];
    table[i] = static_cast<std::int16_t>((hi | lo) < 0 ? -1 : hi << 4 | lo);
  }
  return table;
}
using PairTable = std::array<std::int16_t, 65536>;
// Filled at the first record (65,536 steps: more than a compiler evaluates as a constant), so
// that a run that reads no HEX file does not pay for it as it starts.
const PairTable& Pairs() {
  static const PairTable table = MakePairTable();
  return table;
}

inline int Pair(const PairTable& table, const char* p) {
  return table[static_cast<unsigned char>(p[0]) | static_cast<unsigned>(static_cast<unsigned char>(p[1])) << 8];
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The first character in [from, to) that is not a hexadecimal digit, or `to`.
std::size_t FirstNonHex(std::string_view s, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (Digit(s[i]) < 0) return i;
  }
  return to;
}

}  // namespace

HexFault ParseHexRecord(std::string_view line, HexRecord& rec) {
  rec.column = 0;
  if (line.empty()) return HexFault::Empty;
  if (line[0] != ':') return HexFault::NoStartCode;
  std::size_t len = line.size();
  while (len > 1 && IsBlank(line[len - 1])) --len;

  // The byte count decides how long the record is.
  const std::size_t head = len < 3 ? len : 3;
  if (std::size_t bad = FirstNonHex(line, 1, head); bad < head) {
    rec.column = bad + 1;
    return HexFault::NotHexDigit;
  }
  if (len < 3) {
    rec.column = 11;
    return HexFault::TooShort;
  }
  const int n = Digit(line[1]) << 4 | Digit(line[2]);
  const std::size_t needed = 11 + 2 * static_cast<std::size_t>(n);
  if (len < needed) {
    if (std::size_t bad = FirstNonHex(line, 3, len); bad < len) {
      rec.column = bad + 1;
      return HexFault::NotHexDigit;
    }
    rec.column = needed;
    return HexFault::TooShort;
  }
  if (len > needed) {
    rec.column = needed;
    return HexFault::TooLong;
  }

  // Every byte after the start code, as pairs of digits: count, offset (2), type, data, checksum.
  // The digits are decoded without a test per pair; a bad digit leaves a negative value in `bad`,
  // and only then is the line read again for its column.
  const char* p = line.data() + 1;
  int bad = 0;
  const PairTable& table = Pairs();
  const auto pair = [&p, &bad, &table] {
    const int v = Pair(table, p);
    bad |= v;
    p += 2;
    return static_cast<std::uint8_t>(v);
  };
  std::uint8_t bytes[4];
  unsigned sum = 0;
  for (std::uint8_t& b : bytes) {
    b = pair();
    sum += b;
  }
  for (int i = 0; i < n; ++i) {
    const std::uint8_t b = pair();
    rec.data[static_cast<std::size_t>(i)] = b;
    sum += b;
  }
  rec.checksum = pair();
  if (bad < 0) {
    const std::size_t at = FirstNonHex(line, 1, needed);
    rec.column = at + 1;
    return HexFault::NotHexDigit;
  }
  rec.count = bytes[0];
  rec.offset = static_cast<std::uint16_t>(bytes[1] << 8 | bytes[2]);
  rec.type = bytes[3];
  rec.expected_checksum = static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
  if (rec.checksum != rec.expected_checksum) return HexFault::BadChecksum;
  // Intel HEX knows the types 00 to 05 only; a record of another type, or an end record with
  // data, comes from a damaged or foreign file, and its bytes cannot be placed.
  if (rec.type > 0x05) return HexFault::UnknownType;
  if (rec.type == 0x01 && rec.count != 0) return HexFault::BadEndRecord;
  if ((rec.type == 0x02 || rec.type == 0x04) && rec.count != 2) return HexFault::BadAddressRecord;
  return HexFault::None;
}

std::string DescribeHexFault(HexFault fault, std::string_view line, const HexRecord& rec) {
  switch (fault) {
    case HexFault::None: return "a sound record";
    case HexFault::Empty: return "empty line, not an Intel HEX record";
    case HexFault::NoStartCode: return "not an Intel HEX record (no ':' at the start)";
    case HexFault::NotHexDigit: {
      const char c = rec.column >= 1 && rec.column <= line.size() ? line[rec.column - 1] : '?';
      const auto code = static_cast<unsigned char>(c);
      std::string shown = code >= 0x20 && code < 0x7F ? std::string("'") + c + "'"
                                                       : "character 0x" + HexText(code, 2);
      return shown + " at column " + std::to_string(rec.column) + " is not a hexadecimal digit";
    }
    case HexFault::TooShort:
      return "record cut short: it needs " + std::to_string(rec.column) + " characters, the line has " +
             std::to_string(line.size());
    case HexFault::TooLong:
      return "characters after the record's checksum (the record ends at column " +
             std::to_string(rec.column) + ")";
    case HexFault::BadChecksum:
      return "record checksum is " + HexText(rec.checksum, 2) + ", expected " + HexText(rec.expected_checksum, 2);
    case HexFault::BadAddressRecord:
      return "extended address record of " + std::to_string(rec.count) + " bytes (it must hold 2)";
    case HexFault::UnknownType:
      return "record type " + HexText(rec.type, 2) + " is not an Intel HEX record type (00 to 05)";
    case HexFault::BadEndRecord:
      return "end record carrying " + std::to_string(rec.count) + " data bytes (it must hold none)";
  }
  return "unknown fault";
}

}  // namespace tvu
