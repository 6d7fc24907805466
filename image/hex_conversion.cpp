/*
 * Turns Intel HEX records, one line at a time, into bytes of the caller's image. Each line is
 * parsed into one reused record and then acted on by its type. Address records set the bases that
 * later data records are placed with, so lines must come in file order. Data is checked against
 * the image's end before any byte is written, and the pages it touches are marked for the step
 * that stores the image.
 */
#include "image/hex_conversion.h"

#include <algorithm>
#include <cstring>

#include "base/file_error.h"

namespace tvu {

std::string ImageSizeText(std::size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::string AddressText(std::uint64_t address) {
  const int digits = address > 0xFFFFFFu ? (address > 0xFFFFFFFFu ? 9 : 8) : 6;
  std::string s;
  // Runs from the highest digit down and keeps leading zeros: 0x400000 takes six digits, 0x1000000
  // takes eight and reads 0x01000000.
  for (int i = digits - 1; i >= 0; --i) s += "0123456789ABCDEF"[(address >> (4 * i)) & 0xF];
  return "0x" + s;
}

void HexConversion::Fail(long line_number, const std::string& what) const {
  if (line_number <= 0) throw InputError(source_ + ": " + what);
  throw InputError(source_ + ", line " + std::to_string(line_number) + ": " + what);
}

void HexConversion::TakeLine(std::string_view line, long line_number) {
  const HexFault fault = ParseHexRecord(line, rec_);
  if (fault != HexFault::None) Fail(line_number, DescribeHexFault(fault, line, rec_));
  switch (rec_.type) {
    case 0x00: {
      // An empty record at address 0 would make at + count - 1 below wrap round and the loop run
      // past the page marks.
      if (rec_.count == 0) return;
      const std::uint64_t address = AddressOf(rec_.offset);
      const std::uint64_t end = address + rec_.count;
      if (end > image_.size()) {
        Fail(line_number, "data at address " + AddressText(address) + " to " + AddressText(end - 1) +
                              " lies beyond the " + ImageSizeText(image_.size()) + " image");
      }
      const auto at = static_cast<std::size_t>(address);
      // Must come before the copy: filling a page afterwards would wipe the data just placed in
      // it.
      if (fill_ != nullptr) fill_->Prepare(image_, at, at + rec_.count);
      std::memcpy(image_.data() + at, rec_.data.data(), rec_.count);
      dirty_begin_ = std::min(dirty_begin_, at);
      dirty_end_ = std::max(dirty_end_, at + rec_.count);
      // A record may straddle pages: 16 bytes at 0xFF8 end at 0x1007 and mark pages 0 and 1.
      for (std::size_t page = at / kPage; page <= (at + rec_.count - 1) / kPage; ++page) pages_[page] = true;
      return;
    }
    case 0x01: end_seen_ = true; return;
    case 0x02: segment_base_ = rec_.BaseValue(); return;
    case 0x04: linear_base_ = rec_.BaseValue(); return;
    default: return;  // start addresses (03, 05) and others mean nothing for a flash image
  }
}

}  // namespace tvu
