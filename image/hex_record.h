#pragma once
// One Intel HEX record line, parsed and checked. Pure: works on a memory buffer, so the
// converter and the fuzzer share it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/hex_text.h"

namespace tvu {

enum class HexRecordType : std::uint8_t {
  Data = 0x00,
  EndOfFile = 0x01,
  ExtendedSegmentAddress = 0x02,
  StartSegmentAddress = 0x03,
  ExtendedLinearAddress = 0x04,
  StartLinearAddress = 0x05,
};

enum class HexFault {
  None,
  Empty,            // nothing on the line
  NoStartCode,      // the first character is not ':'
  NotHexDigit,      // a character of the record is not a hexadecimal digit
  TooShort,         // shorter than the byte count needs
  TooLong,          // something other than blanks follows the record's checksum
  BadChecksum,      // the record's checksum does not hold
  BadAddressRecord, // a type 02 or 04 record that does not hold exactly two bytes
  UnknownType,      // a record type above 05
  BadEndRecord,     // an end-of-file record (01) that carries data
};

struct HexRecord {
  std::uint8_t count = 0;     // data bytes
  std::uint16_t offset = 0;   // address offset within the current base
  std::uint8_t type = 0;
  std::array<std::uint8_t, 255> data{};
  std::uint8_t checksum = 0;           // as found on the line
  std::uint8_t expected_checksum = 0;  // what the other bytes call for
  // For NotHexDigit: the 1-based column of the bad character; for TooShort/TooLong: the
  // length the record needs.
  std::size_t column = 0;

  // The base value of a type 02 or 04 record.
  std::uint16_t BaseValue() const { return static_cast<std::uint16_t>(data[0] << 8 | data[1]); }
};

// Parses one line (without its line end). Hexadecimal digits are read in either case; blanks
// (space, tab, CR) after the checksum are allowed. Returns HexFault::None for a sound record.
HexFault ParseHexRecord(std::string_view line, HexRecord& rec);

// Words for a fault, e.g. "record checksum is 3F, expected 40".
std::string DescribeHexFault(HexFault fault, std::string_view line, const HexRecord& rec);

}  // namespace tvu
