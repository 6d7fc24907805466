#pragma once
// What the chosen input file is and whether it may be used: the kind follows from the
// extension; a binary image must hold something and nothing past the 4 MiB flash.
#include <cstdint>
#include <string>

#include "base/byte_file.h"

namespace tvu {

enum class InputKind : std::uint8_t {
  IntelHex,     // .h86, .mcs: converted through a binary image
  BinaryImage,  // .bin: turned into blocks
  BlockFile,    // .tvu: checked and sent as it is
  Other,        // anything else: refused (state 102)
};

// The kind of input for an upper-case extension (FileExt).
InputKind ClassifyInput(const std::string& ext);

// Checks a .bin input open for reading (f is bound to its name) and returns its size. Throws
// InputError naming the file when it is empty or holds data past 4 MiB; FileError when it
// cannot be read. A file shorter than 4 MiB is accepted: the missing tail is erased flash
// (0xFF); a longer one only when everything past 4 MiB is 0xFF.
std::int64_t CheckBinInput(ByteFile& f);

// The Label8 text for a .bin input of `size` bytes.
std::string BinInputText(std::int64_t size);

}  // namespace tvu
