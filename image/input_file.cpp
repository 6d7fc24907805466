/*
 * Sorts an input file by its extension and, for a binary image, refuses an empty one or one with
 * data the flash has no room for, then words the status text from the size that check returned.
 */
#include "image/input_file.h"

#include <vector>

#include "base/block_layout.h"
#include "base/file_error.h"
#include "image/hex_conversion.h"

namespace tvu {
namespace {

// The first byte past 4 MiB that is not erased, or -1.
std::int64_t FirstDataPastImage(ByteFile& f, std::int64_t size) {
  // Read in pieces of 64 KiB, so a very long file never has to fit in memory.
  std::vector<std::uint8_t> chunk(1 << 16);
  f.Seek(kMainImageBytes);
  for (std::int64_t pos = kMainImageBytes; pos < size;) {
    const std::size_t n = f.ReadSome(chunk.data(), chunk.size());
    // No more bytes although `size` promised some: the scan ends here instead of looping forever.
    if (n == 0) break;
    for (std::size_t i = 0; i < n; ++i) {
      // With pos at 4259840 and i at 4464, the offset in the file is 4264304.
      if (chunk[i] != kErased) return pos + static_cast<std::int64_t>(i);
    }
    pos += static_cast<std::int64_t>(n);
  }
  return -1;
}

}  // namespace

// The comparison is exact, so a lower-case "bin" would come out as Other.
InputKind ClassifyInput(const std::string& ext) {
  if (ext == "MCS" || ext == "H86") return InputKind::IntelHex;
  if (ext == "BIN") return InputKind::BinaryImage;
  if (ext == "TVU") return InputKind::BlockFile;
  return InputKind::Other;
}

std::int64_t CheckBinInput(ByteFile& f) {
  const std::int64_t size = f.Size();
  if (size == 0) throw InputError(f.path() + ": the file is empty, not a flash image");
  if (size > kMainImageBytes) {
    const std::int64_t at = FirstDataPastImage(f, size);
    if (at >= 0) {
      throw InputError(f.path() + ": the image is " + std::to_string(size) +
                       " bytes, more than the 4 MiB flash, and holds data at " +
                       AddressText(static_cast<std::uint64_t>(at)));
    }
  }
  return size;
}

std::string BinInputText(std::int64_t size) {
  std::string s = "Converting .BIN file to .TVU format ...";
  // A whole 4 MiB image is the usual input; any other size is worth the operator's notice.
  if (size < kMainImageBytes) s += " (" + std::to_string(size) + " bytes, erased flash after it)";
  // Only the size is known here; "erased" holds because CheckBinInput has already thrown for any
  // other tail.
  if (size > kMainImageBytes) s += " (" + std::to_string(size) + " bytes, erased past 4 MiB)";
  return s;
}

}  // namespace tvu
